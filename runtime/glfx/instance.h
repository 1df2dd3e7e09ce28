// One playing copy of an effect: its own pool of particles, its own random
// numbers, its own placement. The effect is read at every update (the editor
// edits it in place between updates); any number of instances may play one
// effect. An instance allocates only when it is made: stepping, reading and
// drawing never do. One thread at a time per instance; instances of one
// effect may be stepped on different threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glfx/effect.h"
#include "glfx/random.h"

namespace glfx {

// Where an instance's memory comes from: both functions or neither (the C
// heap). `free` is given the size that was allocated.
struct Allocator {
  void* (*alloc)(std::size_t size, std::size_t align, void* user) = nullptr;
  void (*free)(void* ptr, std::size_t size, void* user) = nullptr;
  void* user = nullptr;
  void* Alloc(std::size_t size, std::size_t align) const;
  void Free(void* ptr, std::size_t size) const;
};

// A particle's direction never changes, so its sines and cosines are taken once, at birth.
struct Direction {
  float sinTheta, cosTheta, sinPhy, cosPhy;
};

class Instance {
 public:
  Instance() = default;
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Takes the pool's memory (`capacity` slots); false when it cannot be had.
  // The pool starts empty, the generator seeded with `seed`.
  bool Create(const Effect* effect, int capacity, std::uint32_t seed, const Allocator& allocator = {});
  void Destroy();
  bool Created() const { return m_pool != nullptr; }

  const Effect* GetEffect() const { return m_effect; }
  void SetEffect(const Effect* effect) { m_effect = effect; }

  // Every slot free, at the pool's start values; the generator seeded again.
  void Restart(std::uint32_t seed);
  void Seed(std::uint32_t seed) { m_random.Seed(seed); }
  Random& GetRandom() { return m_random; }

  // One update: the emission pass, then every live particle moves.
  void Step() {
    Emit();
    Move();
  }
  // The emission pass: every emitter in use, the lower slots first, gives
  // one particle.
  void Emit();
  // One particle into the lowest free slot (dropped when the pool is full),
  // from an emitter's fields.
  void SetParticle(const Vec3* pCenter, const Vec3* pSpeed, const Vec3* pVelocity, const Color* pColor,
                   float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset, int nLife,
                   int nTextureIndex);
  // Every live particle ages, fades, moves and (with the effect's automatic
  // rotation) turns by one update.
  void Move() { Move([](int, const Particle&) {}); }
  // The same, calling `moved(slot, particle)` for every particle it moved
  // (those its update ended included) in the same pass, so a caller that
  // writes something of each one reads the pool once. `moved` must leave the
  // instance alone.
  template <class Moved>
  void Move(Moved&& moved);

  Particle* Pool() { return m_pool; }
  const Particle* Pool() const { return m_pool; }
  int Capacity() const { return m_capacity; }
  int LiveCount() const;
  std::uint64_t Updates() const { return m_updates; }

  // Seconds of play: whole 16 ms updates, the rest carried to the next call
  // (kept in whole microseconds, so many small steps add up exactly).
  void Advance(double seconds);

  // Placement: particles live in the effect's own space; the position and
  // rotation move and turn the whole of it when drawn.
  void Place(const Vec3& position, const Matrix* rotation);
  bool Placed() const { return m_placed; }
  const Matrix& Placement() const { return m_placement; }

 private:
  const Effect* m_effect = nullptr;
  Particle* m_pool = nullptr;
  Direction* m_direction = nullptr;
  int m_capacity = 0;
  // Every slot below this one is live, so the search for the first free slot
  // starts here instead of at 0: the same slot, found without rescanning.
  int m_firstFree = 0;
  Random m_random;
  Allocator m_allocator;
  std::uint64_t m_updates = 0;
  std::uint64_t m_microseconds = 0;  // played by Advance
  std::uint64_t m_advanced = 0;      // updates run by Advance
  bool m_placed = false;
  Matrix m_placement;
};

// The pool slot's start values: free, at (10, 10, 100), radius 5, the
// default emitter's colour.
void ResetParticle(Particle& p);

template <class Moved>
void Instance::Move(Moved&& moved) {
  ++m_updates;
  const bool autoRotation = m_effect && m_effect->bAutoRotation;
  const Vec3 turn = m_effect ? m_effect->rotation : Vec3();
  // In locals, so what `moved` writes cannot make the loop read them again.
  Particle* const pool = m_pool;
  const Direction* const direction = m_direction;
  const int capacity = m_capacity;
  int firstFree = m_firstFree;
  for (int i = 0; i < capacity; ++i) {
    Particle& p = pool[i];
    if (p.life == 0) continue;
    // Counted down modulo 2^32, so a life of INT_MIN from a file wraps instead of overflowing.
    p.life = static_cast<int>(static_cast<unsigned>(p.life) - 1u);
    p.color -= p.colorStep;
    if (p.color.a < 0.0f) p.color.a = 0.0f;
    p.speed.x *= p.velocity.x;
    p.speed.y *= p.velocity.y;
    p.speed.z *= p.velocity.z;
    const Direction& d = direction[i];
    p.pos.x += d.sinTheta * p.speed.x * d.cosPhy;
    p.pos.y += d.cosTheta * p.speed.y;
    p.pos.z += d.sinTheta * p.speed.z * d.sinPhy;
    p.pos += p.gravity;
    p.gravity += p.gravity * 0.1f;
    p.pos += p.ambient;
    if (autoRotation) p.rotation += turn;
    moved(i, static_cast<const Particle&>(p));
    if (p.life == 0 && i < firstFree) firstFree = i;
  }
  m_firstFree = firstFree;
}

}  // namespace glfx
