/*
 * Implements an instance's memory, restart, free-slot bookkeeping, own-blend draw order,
 * fixed-step advancing and placement. Create carves one allocator block into the pool and its
 * per-slot arrays through Layout, and Destroy rebuilds the same Layout to tell Free the size. Free
 * slots are kept in a two-level bitmap: one bit per pool slot, and one summary bit per word of
 * those bits. Restart, MarkFree and MarkTaken keep both levels in step, and LowestFree reads them.
 * Advance turns seconds into whole Steps, and OrderOwnBlend fills the scratch order that
 * DrawOwnBlend walks under its lock.
 */
#include "glfx/instance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace glfx {
namespace {

// One update is 16 ms, so Advance(1.0) runs 62 updates and carries 8000 microseconds to the next
// call.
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
  // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
  // up: 100 bytes at alignment 64 ask for 128.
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
  // Clears every field before setting the start values; life 0 is what marks the slot free for
  // LiveCount and MoveParticles.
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

namespace {

// One block for the pool and everything kept per slot, so a failed
// allocation leaves nothing behind and Destroy frees one thing.
struct Layout {
  std::size_t pool, direction, extra, bits, summary, order, depth, total;
  // Each array starts at the next multiple of its own alignment after the previous one. The pool
  // comes first at offset 0, so m_pool is the block's address, and `total` is the size that
  // Destroy later hands back.
  Layout(std::size_t n, std::size_t bitWords, std::size_t summaryWords) {
    std::size_t at = 0;
    auto take = [&at](std::size_t bytes, std::size_t align) {
      // Rounds up: with `at` at 100 and alignment 8, the next array starts at 104.
      at = (at + align - 1) / align * align;
      const std::size_t here = at;
      at += bytes;
      return here;
    };
    pool = take(sizeof(Particle) * n, alignof(Particle));
    direction = take(sizeof(Direction) * n, alignof(Direction));
    extra = take(sizeof(ParticleExtra) * n, alignof(ParticleExtra));
    bits = take(sizeof(std::uint64_t) * bitWords, alignof(std::uint64_t));
    summary = take(sizeof(std::uint64_t) * summaryWords, alignof(std::uint64_t));
    order = take(sizeof(std::int32_t) * n, alignof(std::int32_t));
    depth = take(sizeof(float) * n, alignof(float));
    total = at;
  }
};

constexpr std::size_t BLOCK_ALIGN = 64;

}  // namespace

bool Instance::Create(const Effect* effect, int capacity, std::uint32_t seed, const Allocator& allocator) {
  Destroy();
  // Destroy runs first, so a failed Create leaves the instance empty rather than holding its old
  // pool.
  if (capacity <= 0) return false;
  m_allocator = allocator;
  const std::size_t n = static_cast<std::size_t>(capacity);
  // With capacity 5000 this gives 79 bit words, the last holding 8 slots, and 2 summary words.
  const std::size_t bitWords = (n + 63) / 64, summaryWords = (bitWords + 63) / 64;
  const Layout layout(n, bitWords, summaryWords);
  auto* block = static_cast<unsigned char*>(m_allocator.Alloc(layout.total, BLOCK_ALIGN));
  if (!block) return false;
  m_pool = new (block + layout.pool) Particle[n];
  m_direction = new (block + layout.direction) Direction[n];
  m_extra = new (block + layout.extra) ParticleExtra[n];
  m_freeBits = new (block + layout.bits) std::uint64_t[bitWords];
  m_freeSummary = new (block + layout.summary) std::uint64_t[summaryWords];
  m_order = new (block + layout.order) std::int32_t[n];
  m_depth = new (block + layout.depth) float[n];
  m_capacity = capacity;
  m_bitWords = bitWords;
  m_summaryWords = summaryWords;
  m_effect = effect;
  // Restart writes every slot, the extras and both bitmaps, so the arrays need no other start
  // values.
  Restart(seed);
  return true;
}

void Instance::Destroy() {
  // With no pool there is nothing to free, so a second Destroy does nothing.
  if (!m_pool) return;
  const Layout layout(static_cast<std::size_t>(m_capacity), m_bitWords, m_summaryWords);
  m_allocator.Free(m_pool, layout.total);
  m_pool = nullptr;
  m_direction = nullptr;
  m_extra = nullptr;
  m_freeBits = m_freeSummary = nullptr;
  m_order = nullptr;
  m_depth = nullptr;
  m_capacity = 0;
}

void Instance::Restart(std::uint32_t seed) {
  m_seed = seed;
  m_random.Seed(seed);
  for (int i = 0; i < m_capacity; ++i) {
    ResetParticle(m_pool[i]);
    // Slot and owner -1 tag the slot as belonging to no emitter.
    m_extra[i] = ParticleExtra{Vec3(0.0f, 0.0f, 0.0f), -1, 0, 0.0f, 0.0f, 0, -1};
  }
  // Every slot free: whole words of ones, the last one only as far as the pool goes.
  for (std::size_t w = 0; w < m_bitWords; ++w) m_freeBits[w] = ~std::uint64_t{0};
  // With capacity 70, the second word becomes (1 << 6) - 1, so the bits for slots 70 to 127, which
  // do not exist, are never set as free.
  if (m_capacity % 64 != 0) m_freeBits[m_bitWords - 1] = (std::uint64_t{1} << (m_capacity % 64)) - 1;
  for (std::size_t w = 0; w < m_summaryWords; ++w) m_freeSummary[w] = ~std::uint64_t{0};
  // The summary word is trimmed the same way, so that LowestFree never reaches a bit word past the
  // end.
  if (m_bitWords % 64 != 0) m_freeSummary[m_summaryWords - 1] = (std::uint64_t{1} << (m_bitWords % 64)) - 1;
  // No extras particle has been born yet, so Move takes the path without extras.
  m_tagged = false;
  RestartClocks();
  m_updates = 0;
  m_microseconds = 0;
  m_advanced = 0;
}

void Instance::SwapSlots(int a, int b) {
  // Equal or out-of-range slots leave both the clocks and the tags untouched.
  if (a == b || a < 0 || b < 0 || a >= EMITTER_MAX || b >= EMITTER_MAX) return;
  std::swap(m_clock[a], m_clock[b]);
  // Maps a to b and b to a; any other tag, -1 included, stays as it is.
  auto swapped = [a, b](std::int32_t s) { return s == a ? b : (s == b ? a : s); };
  for (int i = 0; i < m_capacity; ++i) {
    m_extra[i].slot = swapped(m_extra[i].slot);
    m_extra[i].owner = swapped(m_extra[i].owner);
  }
}

void Instance::RestartClocks() {
  for (Clock& c : m_clock) c.running = false;
}

int Instance::LowestFree() const {
  for (std::size_t s = 0; s < m_summaryWords; ++s) {
    if (m_freeSummary[s] == 0) continue;
    // The summary's lowest set bit names the first bit word that has a free slot, and that word's
    // lowest set bit names the slot. For example, summary 0b100 picks word 2, and word 2 equal to
    // 0b1000 gives slot 131.
    const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(m_freeSummary[s]));
    return static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(m_freeBits[w])));
  }
  // Every summary word is zero, which means the pool is full.
  return m_capacity;
}

int Instance::LiveCount() const {
  int n = 0;
  for (int i = 0; i < m_capacity; ++i) n += m_pool[i].life != 0;
  return n;
}

bool Instance::AnyOwnBlend() const {
  // Until an extras particle has been born since the restart, no particle carries an emitter slot,
  // and all of them are drawn in the effect's pass.
  if (!m_effect || !m_tagged) return false;
  bool own[EMITTER_MAX];
  bool any = false;
  for (int s = 0; s < EMITTER_MAX; ++s) any |= own[s] = OwnBlend(m_effect->aExtras[s]);
  if (!any) return false;
  for (int i = 0; i < m_capacity; ++i)
    if (m_pool[i].life != 0 && m_extra[i].slot >= 0 && own[m_extra[i].slot]) return true;
  return false;
}

int Instance::OrderOwnBlend(const Vec3& forward, DrawGroup (&groups)[EMITTER_MAX]) const {
  if (!m_effect || !m_tagged) return 0;
  // Counted per emitter, then placed: every group in pool order, in one pass.
  int count[EMITTER_MAX] = {};
  bool own[EMITTER_MAX];
  for (int s = 0; s < EMITTER_MAX; ++s) own[s] = OwnBlend(m_effect->aExtras[s]);
  for (int i = 0; i < m_capacity; ++i) {
    const int s = m_extra[i].slot;
    if (m_pool[i].life != 0 && s >= 0 && own[s]) ++count[s];
  }
  // Groups are laid out in slot order. With 3 particles of slot 1 and 2 of slot 4, slot 1 takes
  // m_order[0..2] and slot 4 takes m_order[3..4].
  int n = 0, at = 0, next[EMITTER_MAX] = {};
  for (int s = 0; s < EMITTER_MAX; ++s) {
    if (count[s] == 0) continue;
    groups[n++] = DrawGroup{s, at, count[s]};
    next[s] = at;
    at += count[s];
  }
  for (int i = 0; i < m_capacity; ++i) {
    const int s = m_extra[i].slot;
    // next[s] walks forward through its group's range, so each group keeps pool order.
    if (m_pool[i].life != 0 && s >= 0 && own[s]) m_order[next[s]++] = i;
  }
  for (int g = 0; g < n; ++g) {
    if (m_effect->aExtras[groups[g].slot].sort != EmitterSort::BackToFront) continue;
    std::int32_t* first = m_order + groups[g].first;
    std::int32_t* last = first + groups[g].count;
    for (std::int32_t* i = first; i != last; ++i) {
      const Vec3 w = WorldPosition(m_pool[*i]);
      // The depth is the world position's dot product with `forward`, so a larger value means
      // farther along the view.
      m_depth[*i] = w.x * forward.x + w.y * forward.y + w.z * forward.z;
    }
    // The farthest first; equal distances keep pool order. NaN distances count as the nearest.
    std::sort(first, last, [this](std::int32_t a, std::int32_t b) {
      const float da = m_depth[a], db = m_depth[b];
      const bool na = std::isnan(da), nb = std::isnan(db);
      // When exactly one value is NaN, the other comes first, which puts NaN particles last as the
      // nearest.
      if (na != nb) return nb;
      if (!na && da != db) return da > db;
      // Ties, and two NaNs, fall back to pool slot order. This keeps the comparison a strict weak
      // ordering and makes the unstable std::sort give one fixed result.
      return a < b;
    });
  }
  return n;
}

void Instance::Advance(double seconds) {
  if (!(seconds > 0.0)) return;  // also NaN
  // Rounded to the nearest microsecond, so 0.0166667 s becomes 16667.
  const double micro = std::floor(seconds * 1e6 + 0.5);
  // More than a few centuries at once is not play time; keep the count exact.
  if (!(micro < 1e16)) return;
  m_microseconds += static_cast<std::uint64_t>(micro);
  // The updates due since the instance began. m_advanced counts those already run, so three calls
  // of 0.006 s reach 18000 microseconds and run exactly one update.
  const std::uint64_t due = m_microseconds / UPDATE_MICROSECONDS;
  while (m_advanced < due) {
    Step();
    ++m_advanced;
  }
}

void Instance::Place(const Vec3& position, const Matrix* rotation) {
  Matrix m = rotation ? *rotation : Matrix();
  // Only the rotation's 3x3 part is kept. The last column is set to 0, 0, 0, 1, and the position
  // goes in the fourth row.
  m._14 = m._24 = m._34 = 0.0f;
  m._41 = position.x;
  m._42 = position.y;
  m._43 = position.z;
  m._44 = 1.0f;
  m_placement = m;
  // The instance counts as unplaced only with no rotation at the origin, which lets WorldPosition
  // skip the transform.
  m_placed = rotation != nullptr || position.x != 0.0f || position.y != 0.0f || position.z != 0.0f;
}

}  // namespace glfx
