// One playing copy of an effect: its own pool of particles, its own random
// numbers, its own placement. The effect is read at every update (the editor
// edits it in place between updates); any number of instances may play one
// effect. An instance allocates only when it is made: stepping, reading and
// drawing never do. One thread at a time per instance; instances of one
// effect may be stepped on different threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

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

// What a particle of an emitter with extras carries beyond the record's
// particle: its slot (-1: a particle of the record's own rules), its life at
// birth, the speed forces gave it, and what its look drew at birth: its
// start angle and spin (degrees; degrees a second) and its first flipbook
// frame. `owner` is the slot of the emitter that gave birth to any particle,
// with or without extras (-1: set by a caller outside the emission pass), so
// a viewer can tell every particle's emitter; the simulation never reads it.
struct ParticleExtra {
  Vec3 velocity;
  std::int32_t slot;
  std::int32_t born;
  float angle;
  float spin;
  std::int32_t frame;
  std::int32_t owner;
};

struct ParticleLook;

// A run of an own-blend emitter's particles in the draw order.
struct DrawGroup {
  int slot;
  int first;  // into DrawOrder()
  int count;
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

  // Every slot free, at the pool's start values; the generator seeded again
  // and every emitter's clock started over.
  void Restart(std::uint32_t seed);
  // Every emitter's clock starts over at the next update (its stream seeded
  // again, its prewarm played); the particles stay.
  void RestartClocks();
  void Seed(std::uint32_t seed) { m_random.Seed(seed); }
  // The seed the instance was made or last restarted with.
  std::uint32_t RunSeed() const { return m_seed; }
  // The generator and every running emitter's stream start over from the
  // run's seed, as at the start; clocks and particles stay. Done every n
  // updates, it makes the draws of each n updates the same, which is what
  // makes an exported loop close.
  void ReseedStreams();
  Random& GetRandom() { return m_random; }

  // A flag that, once set, cuts every prewarm short: a program asked to stop
  // need not first play seconds of an effect it will never show. Null: none.
  void SetInterrupt(const std::atomic<bool>* stop) { m_interrupt = stop; }
  // Whether the flag has cut a prewarm short since the instance was made.
  bool PrewarmCut() const { return m_prewarmCut; }

  // One update: the emission pass, then every live particle moves.
  void Step() {
    Emit();
    Move();
  }
  // The emission pass: every emitter in use, the lower slots first, gives
  // one particle, or with extras what its rate and bursts say.
  void Emit();
  // One particle into the lowest free slot (dropped when the pool is full),
  // from an emitter's fields.
  void SetParticle(const Vec3* pCenter, const Vec3* pSpeed, const Vec3* pVelocity, const Color* pColor,
                   float fRadius, int nTheta, int nThetaOffset, int nPhy, int nPhyOffset, int nLife,
                   int nTextureIndex);
  // Every live particle ages, fades, moves and (with the effect's automatic
  // rotation) turns by one update; one of an emitter with extras then feels
  // its forces.
  void Move() { Move([](int, const Particle&) {}); }
  // The same, calling `moved(slot, particle)` for every particle it moved
  // (those its update ended included) in the same pass, so a caller that
  // writes something of each one reads the pool once. `moved` must leave the
  // instance alone.
  template <class Moved>
  void Move(Moved&& moved);

  Particle* Pool() { return m_pool; }
  const Particle* Pool() const { return m_pool; }
  const ParticleExtra* Extras() const { return m_extra; }
  int Capacity() const { return m_capacity; }
  int LiveCount() const;
  std::uint64_t Updates() const { return m_updates; }
  // Particles born since the instance was made (each one that took a pool slot).
  std::uint64_t Births() const { return m_births; }
  // Updates an emitter's clock has run (its prewarm included); 0 before its first.
  std::uint64_t ClockUpdates(int slot) const { return m_clock[slot].updates; }

  // Exchanges emitter slots `a` and `b` as the caller exchanges their records
  // and extras in the effect: the live particles' slot and owner tags, the
  // two clocks and their random streams. Stepping then gives the particles
  // the unexchanged instance would, with the two slots' numbers exchanged
  // (emission order aside: the lower slot still emits first).
  void SwapSlots(int a, int b);

  // Seconds of play: whole 16 ms updates, the rest carried to the next call
  // (kept in whole microseconds, so many small steps add up exactly).
  void Advance(double seconds);

  // Placement: particles live in the effect's own space; the position and
  // rotation move and turn the whole of it when drawn.
  void Place(const Vec3& position, const Matrix* rotation);
  bool Placed() const { return m_placed; }
  const Matrix& Placement() const { return m_placement; }
  Vec3 WorldPosition(const Particle& p) const { return m_placed ? TransformPoint(p.pos, m_placement) : p.pos; }

  // Drawing. True when the particle in `slot` is drawn in the effect's pass
  // over the pool (not by an emitter with a blend of its own).
  bool InEffectPass(int slot) const {
    const int s = m_extra[slot].slot;
    return s < 0 || !OwnBlend(m_effect->aExtras[s]);
  }
  // True when the particle in `slot` belongs to an emitter whose extras give
  // it a look of its own (see look.h), which Look() then reads.
  bool HasLook(int slot) const {
    const int s = m_extra[slot].slot;
    return s >= 0 && glfx::HasLook(m_effect->aExtras[s]);
  }
  ParticleLook Look(int slot) const;
  // The slot of the emitter that gave birth to the particle in pool slot
  // `slot` (-1: one set outside the emission pass).
  int Owner(int slot) const { return m_extra[slot].owner; }
  // True when some particle of an emitter with extras was born since the last restart.
  bool AnyExtrasBorn() const { return m_tagged; }
  // True when some live particle is drawn outside the effect's pass.
  bool AnyOwnBlend() const;
  // Calls draw(emitterSlot, poolSlot) for the live particles of every
  // own-blend emitter in their draw order: emitter by emitter in slot order,
  // each one's particles in pool order, or the farthest first along the view
  // direction `forward` with back-to-front sorting. The order is made in the
  // instance's own memory: fills of one instance from several threads take
  // turns here.
  template <class Draw>
  void DrawOwnBlend(const Vec3& forward, Draw&& draw) const {
    std::lock_guard<std::mutex> lock(m_orderLock);
    DrawGroup groups[EMITTER_MAX];
    const int n = OrderOwnBlend(forward, groups);
    for (int g = 0; g < n; ++g)
      for (int k = 0; k < groups[g].count; ++k) draw(groups[g].slot, static_cast<int>(m_order[groups[g].first + k]));
  }

 private:
  // An emitter's clock and random stream.
  struct Clock {
    std::uint64_t updates = 0;
    Random random;
    bool running = false;
  };

  // Puts the own-blend emitters' live particles in their draw order in
  // m_order; the number of groups. The caller holds m_orderLock.
  int OrderOwnBlend(const Vec3& forward, DrawGroup (&groups)[EMITTER_MAX]) const;
  void StartClock(int slot);
  void StopClock(int slot);
  void EmitExtras(int slot, std::uint64_t k);
  bool EmitOne(int slot);
  // The lowest free pool slot, or m_capacity when the pool is full.
  int LowestFree() const;
  void MarkFree(int i) {
    m_freeBits[i >> 6] |= std::uint64_t{1} << (i & 63);
    m_freeSummary[i >> 12] |= std::uint64_t{1} << ((i >> 6) & 63);
  }
  void MarkTaken(int i) {
    ++m_births;
    std::uint64_t& word = m_freeBits[i >> 6];
    word &= ~(std::uint64_t{1} << (i & 63));
    if (word == 0) m_freeSummary[i >> 12] &= ~(std::uint64_t{1} << ((i >> 6) & 63));
  }
  template <bool WithExtras, class Moved>
  void MoveParticles(Moved&& moved, int onlySlot);
  // The forces of an emitter with extras, after the record's own rules.
  static void ApplyForces(Particle& p, ParticleExtra& x, const EmitterExtras& extras);

  const Effect* m_effect = nullptr;
  Particle* m_pool = nullptr;
  Direction* m_direction = nullptr;
  ParticleExtra* m_extra = nullptr;
  std::uint64_t* m_freeBits = nullptr;     // one bit per pool slot, set when free
  std::uint64_t* m_freeSummary = nullptr;  // one bit per word of m_freeBits, set when it has a free slot
  std::int32_t* m_order = nullptr;         // scratch for the own-blend draw order
  float* m_depth = nullptr;                // scratch: each ordered particle's distance along the view
  mutable std::mutex m_orderLock;
  int m_capacity = 0;
  std::size_t m_bitWords = 0;
  std::size_t m_summaryWords = 0;
  Random m_random;
  std::uint32_t m_seed = 1;
  Clock m_clock[EMITTER_MAX];
  bool m_tagged = false;  // some particle of an emitter with extras was born since the restart
  Allocator m_allocator;
  std::uint64_t m_updates = 0;
  std::uint64_t m_births = 0;
  const std::atomic<bool>* m_interrupt = nullptr;
  bool m_prewarmCut = false;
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
  if (m_tagged) {
    MoveParticles<true>(moved, -1);
  } else {
    MoveParticles<false>(moved, -1);
  }
}

template <bool WithExtras, class Moved>
void Instance::MoveParticles(Moved&& moved, int onlySlot) {
  const bool autoRotation = m_effect && m_effect->bAutoRotation;
  const Vec3 turn = m_effect ? m_effect->rotation : Vec3();
  // In locals, so what `moved` writes cannot make the loop read them again.
  Particle* const pool = m_pool;
  const Direction* const direction = m_direction;
  ParticleExtra* const extra = m_extra;
  const int capacity = m_capacity;
  for (int i = 0; i < capacity; ++i) {
    Particle& p = pool[i];
    if (p.life == 0) continue;
    if constexpr (WithExtras) {
      if (onlySlot >= 0 && extra[i].slot != onlySlot) continue;
    }
    // Counted down modulo 2^32, so a life of INT_MIN from a file wraps instead of overflowing.
    p.life = static_cast<int>(static_cast<unsigned>(p.life) - 1u);
    // The record's fade, unless the emitter's gradient colours the particle instead.
    bool fade = true;
    if constexpr (WithExtras) {
      const int s = extra[i].slot;
      fade = s < 0 || m_effect->aExtras[s].colorKeyCount == 0;
    }
    if (fade) {
      p.color -= p.colorStep;
      if (p.color.a < 0.0f) p.color.a = 0.0f;
    }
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
    if constexpr (WithExtras) {
      const int s = extra[i].slot;
      if (s >= 0) ApplyForces(p, extra[i], m_effect->aExtras[s]);
    }
    moved(i, static_cast<const Particle&>(p));
    if (p.life == 0) MarkFree(i);
  }
}

}  // namespace glfx
