#include "glfx/instance.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace glfx {
namespace {

// Polar and azimuth angles: a random draw within the spread plus the offset,
// in hundredths of a radian. A zero spread counts as 1; the sum is taken in
// 64 bits so no stored offset can overflow it.
float DrawAngle(Random& random, int nSpread, int nOffset, int nShift) {
  const std::int64_t spread = nSpread == 0 ? 1 : nSpread;
  const std::int64_t sum = random.Next() % spread + nOffset + nShift;
  return static_cast<float>(sum) * 0.01f;
}

constexpr std::uint64_t UPDATE_MICROSECONDS = 16000;

}  // namespace

const char* const BUILTIN_TEXTURE_NAMES[BUILTIN_TEXTURE_COUNT] = {
    "data\\TEXTURE\\shadow000.png",  "data\\TEXTURE\\effect001.jpg", "data\\TEXTURE\\effect002.jpg",
    "data\\TEXTURE\\effect003.jpg",  "data\\TEXTURE\\effect004.jpg", "data\\TEXTURE\\effect005.jpg",
    "data\\TEXTURE\\effect006.jpg",  "data\\TEXTURE\\effect007.jpg", "data\\TEXTURE\\effect008.jpg",
    "data\\TEXTURE\\effect009.jpg",  "data\\TEXTURE\\effect010.jpg", "data\\TEXTURE\\effect011.jpg",
    "data\\TEXTURE\\effect012.jpg",  "data\\TEXTURE\\shine000.jpg",
};

bool AnyExtras(const Effect& effect) {
  for (const EmitterExtras& x : effect.aExtras)
    if (HasExtras(x)) return true;
  return false;
}

EmitterRecord DefaultEmitter() {
  EmitterRecord e{};
  e.center = Vec3(0.0f, 0.0f, 0.0f);
  e.speed = Vec3(1.0f, 1.0f, 1.0f);
  e.velocity = Vec3(1.0f, 1.0f, 1.0f);
  e.color = Color(0.5f, 0.2f, 0.8f, 1.0f);
  e.radius = 5.0f;
  e.theta = 628;
  e.theta_offset = 0;
  e.phy = 628;
  e.phy_offset = 0;
  e.life = 100;
  e.textureIndex = 0;
  e.inUse = 1;
  return e;
}

void* Allocator::Alloc(std::size_t size, std::size_t align) const {
  if (alloc) return alloc(size, align, user);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void Allocator::Free(void* ptr, std::size_t size) const {
  if (!ptr) return;
  if (free) {
    free(ptr, size, user);
  } else {
    std::free(ptr);
  }
}

void ResetParticle(Particle& p) {
  p = Particle{};
  p.pos = Vec3(10.0f, 10.0f, 100.0f);
  p.speed = Vec3(0.0f, 0.0f, 0.0f);
  p.velocity = Vec3(1.0f, 1.0f, 1.0f);
  p.rotation = Vec3(0.0f, 0.0f, 0.0f);
  p.life = 0;
  p.radius = 5.0f;
  p.color = Color(0.5f, 0.2f, 0.8f, 1.0f);
  p.textureIndex = 0;
}

Instance::~Instance() { Destroy(); }

bool Instance::Create(const Effect* effect, int capacity, std::uint32_t seed, const Allocator& allocator) {
  Destroy();
  if (capacity <= 0) return false;
  m_allocator = allocator;
  const std::size_t n = static_cast<std::size_t>(capacity);
  void* pool = m_allocator.Alloc(sizeof(Particle) * n, alignof(Particle));
  void* direction = pool ? m_allocator.Alloc(sizeof(Direction) * n, alignof(Direction)) : nullptr;
  if (!pool || !direction) {
    if (pool) m_allocator.Free(pool, sizeof(Particle) * n);
    return false;
  }
  m_pool = new (pool) Particle[n];
  m_direction = new (direction) Direction[n];
  m_capacity = capacity;
  m_effect = effect;
  Restart(seed);
  return true;
}

void Instance::Destroy() {
  if (!m_pool) return;
  const std::size_t n = static_cast<std::size_t>(m_capacity);
  m_allocator.Free(m_direction, sizeof(Direction) * n);
  m_allocator.Free(m_pool, sizeof(Particle) * n);
  m_pool = nullptr;
  m_direction = nullptr;
  m_capacity = 0;
}

void Instance::Restart(std::uint32_t seed) {
  m_random.Seed(seed);
  for (int i = 0; i < m_capacity; ++i) ResetParticle(m_pool[i]);
  m_firstFree = 0;
  m_updates = 0;
  m_microseconds = 0;
  m_advanced = 0;
}

void Instance::Emit() {
  if (!m_effect) return;
  // Every slot in use emits, the lower slots first.
  for (const EmitterRecord& e : m_effect->aEmitter) {
    if (!e.inUse) continue;
    SetParticle(&e.center, &e.speed, &e.velocity, &e.color, e.radius, e.theta, e.theta_offset, e.phy, e.phy_offset,
                e.life, e.textureIndex);
  }
}

void Instance::SetParticle(const Vec3* pCenter, const Vec3* pSpeed, const Vec3* pVelocity, const Color* pColor,
                           float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset, int nLife,
                           int nTextureIndex) {
  int i = m_firstFree;
  while (i < m_capacity && m_pool[i].life != 0) ++i;
  m_firstFree = i;
  if (i == m_capacity) return;  // pool full: dropped

  Particle& p = m_pool[i];
  p.pos = *pCenter;
  p.speed = *pSpeed;
  p.velocity = *pVelocity;
  p.theta = DrawAngle(m_random, nTheta, nThetaOffset, -157);
  p.phy = DrawAngle(m_random, nPhy, nPhyOffset, 157);
  m_direction[i] = {std::sin(p.theta), std::cos(p.theta), std::sin(p.phy), std::cos(p.phy)};
  p.color = *pColor;
  p.radius = fRadius;
  p.life = nLife;
  p.ambient = m_effect->ambient;
  p.gravity = m_effect->gravity;
  p.rotation = m_effect->rotation;
  p.textureIndex = nTextureIndex;
  const float life = static_cast<float>(nLife);
  p.colorStep.a = (pColor->a / life) * 0.1f;
  p.colorStep.r = pColor->r / life;
  p.colorStep.g = pColor->g / life;
  p.colorStep.b = pColor->b / life;
  if (p.life != 0) m_firstFree = i + 1;
}

int Instance::LiveCount() const {
  int n = 0;
  for (int i = 0; i < m_capacity; ++i) n += m_pool[i].life != 0;
  return n;
}

void Instance::Advance(double seconds) {
  if (!(seconds > 0.0)) return;  // also NaN
  const double micro = std::floor(seconds * 1e6 + 0.5);
  // More than a few centuries at once is not play time; keep the count exact.
  if (!(micro < 1e16)) return;
  m_microseconds += static_cast<std::uint64_t>(micro);
  const std::uint64_t due = m_microseconds / UPDATE_MICROSECONDS;
  while (m_advanced < due) {
    Step();
    ++m_advanced;
  }
}

void Instance::Place(const Vec3& position, const Matrix* rotation) {
  Matrix m = rotation ? *rotation : Matrix();
  m._14 = m._24 = m._34 = 0.0f;
  m._41 = position.x;
  m._42 = position.y;
  m._43 = position.z;
  m._44 = 1.0f;
  m_placement = m;
  m_placed = rotation != nullptr || position.x != 0.0f || position.y != 0.0f || position.z != 0.0f;
}

}  // namespace glfx
