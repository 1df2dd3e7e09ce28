/*
 * Drives the particle system one Step at a time through the ParticleCoreTest fixture. It checks
 * emission into the fixed pool, angles chosen from spread and offset, movement under gravity and
 * velocity, colour fade, vertex output and reuse of freed slots. The traced numbers fit a Step
 * that first emits one particle from emitter 0 and then runs one update. That update lowers each
 * life by one and frees a particle when its life reaches zero. UpdateParticle alone runs just the
 * update.
 */
#include <cmath>
#include <set>

#include "tests/particle/particle_fixture.h"

TEST_F(ParticleCoreTest, DefaultEmitterSettlesAtNinetyNineLiveParticles) {
  EXPECT_EQ(GetEmitterNum(), 1);
  EXPECT_EQ(Emitter(0).inUse, 1);
  EXPECT_EQ(Emitter(1).inUse, 0);
  int highest = -1;
  for (int frame = 1; frame <= 250; ++frame) {
    Step();
    // The default life is 100 (see the last test), so a particle born in Step f is freed by the
    // update of Step f+99. From Step 99 on, one particle dies for each one born and the count
    // holds at 99.
    EXPECT_EQ(GetLiveParticleCount(), std::min(frame, 99)) << "frame " << frame;
    for (int i = 0; i < PARTICLE_MAX; ++i)
      if (Particle(i).life != 0) highest = std::max(highest, i);
  }
  // At Step 100 the emission runs before the update that frees slot 0, so it takes slot 99. After
  // that each birth finds the slot freed one Step earlier, and no slot above 99 is used.
  EXPECT_EQ(highest, 99) << "a new particle takes the slot freed the frame before";
}

TEST_F(ParticleCoreTest, LifeOneIsFreedAtOnceAndLifeZeroNeverLives) {
  struct Case {
    int life;
  };
  // Life 1 is cut to zero by the update in the same Step that emits it, and life 0 must not yield
  // a live particle either; the check repeats over three Steps.
  for (const Case c : {Case{1}, Case{0}}) {
    InitParticle();
    OnlyEmitter0([&](EMITTER& e) { e.life = c.life; });
    for (int frame = 0; frame < 3; ++frame) {
      Step();
      EXPECT_EQ(GetLiveParticleCount(), 0) << "life " << c.life;
    }
  }
}

TEST_F(ParticleCoreTest, AnglesFromSpreadAndOffset) {
  struct Case {
    int theta, thetaOffset, phy, phyOffset;
    float expectTheta, expectPhy;
  };
  // With a spread of 1 the angle is fixed, so the offset alone sets it. Case three shows the
  // bases, -1.57 for theta and 1.57 for phy. An offset counts hundredths of a radian, so +157 and
  // -157 bring both angles to zero.
  for (const Case& c : {Case{1, 157, 1, -157, 0.0f, 0.0f},  // straight up, towards +X
                        Case{0, 157, 0, -157, 0.0f, 0.0f},  // a zero spread counts as 1
                        Case{1, 0, 1, 0, -1.57f, 1.57f}}) {
    InitParticle();
    OnlyEmitter0([&](EMITTER& e) {
      e.theta = c.theta;
      e.theta_offset = c.thetaOffset;
      e.phy = c.phy;
      e.phy_offset = c.phyOffset;
    });
    Step();
    EXPECT_FLOAT_EQ(Particle(0).theta, c.expectTheta);
    EXPECT_FLOAT_EQ(Particle(0).phy, c.expectPhy);
  }
  // Straight up: one update moves the particle by its y speed only.
  EXPECT_NEAR(Particle(0).pos.x, std::sin(-1.57f) * std::cos(1.57f), 1e-6);
  InitParticle();
  OnlyEmitter0([](EMITTER& e) {
    e.theta = 1;
    e.theta_offset = 157;
    e.phy = 1;
    e.phy_offset = -157;
  });
  Step();
  // Theta and phy of zero give a direction with no x or z part, so the single update's whole move
  // shows in y.
  EXPECT_FLOAT_EQ(Particle(0).pos.x, 0.0f);
  EXPECT_FLOAT_EQ(Particle(0).pos.y, 1.0f);
  EXPECT_FLOAT_EQ(Particle(0).pos.z, 0.0f);
}

TEST_F(ParticleCoreTest, DefaultAnglesStayInTheirRanges) {
  for (int frame = 0; frame < 300; ++frame) Step();
  for (int i = 0; i < PARTICLE_MAX; ++i) {
    if (Particle(i).life == 0) continue;
    // The bounds are the bases plus up to 6.27 rad (-1.57 to 4.70, 1.57 to 7.84), each widened by
    // 0.0001 for float rounding.
    EXPECT_GE(Particle(i).theta, -1.5701f);
    EXPECT_LE(Particle(i).theta, 4.7001f);
    EXPECT_GE(Particle(i).phy, 1.5699f);
    EXPECT_LE(Particle(i).phy, 7.8401f);
  }
}

TEST_F(ParticleCoreTest, ExtremeOffsetsFromAFileDoNotOverflow) {
  // A negative spread and offsets at both int limits. INT_MAX hundredths is about 2.147e7 rad, so
  // a theta above 2.1e7 shows the offset reached the angle without wrapping negative.
  OnlyEmitter0([](EMITTER& e) {
    e.theta = -7;
    e.theta_offset = 2147483647;
    e.phy = 2147483647;
    e.phy_offset = -2147483647 - 1;
  });
  Step();
  EXPECT_TRUE(std::isfinite(Particle(0).theta));
  EXPECT_GT(Particle(0).theta, 2.1e7f);
  EXPECT_TRUE(std::isfinite(Particle(0).phy));
}

TEST_F(ParticleCoreTest, GravityGrowsTenPercentAnUpdate) {
  g_vecGravity = D3DXVECTOR3(0.0f, -0.01f, 0.0f);
  OnlyEmitter0([](EMITTER& e) {
    e.speed = D3DXVECTOR3(0, 0, 0);
    e.life = 1000;
  });
  Step();
  // With zero speed and gravity -0.01, each update moves the particle 1.1 times as far down as the
  // one before. Life 1000 keeps it alive for all four updates.
  const float expected[] = {0.01f, 0.011f, 0.0121f, 0.01331f};
  float last = Particle(0).pos.y;
  EXPECT_NEAR(last, -expected[0], 1e-7);
  for (int k = 1; k < 4; ++k) {
    UpdateParticle();  // no new emission needed
    EXPECT_NEAR(last - Particle(0).pos.y, expected[k], 1e-7) << "update " << k + 1;
    last = Particle(0).pos.y;
  }
}

TEST_F(ParticleCoreTest, VelocityScalesSpeedBeforeEachMove) {
  OnlyEmitter0([](EMITTER& e) {
    e.theta = 1;
    e.theta_offset = 157;
    e.velocity = D3DXVECTOR3(0.9f, 0.9f, 0.9f);
  });
  Step();
  // A speed.y of 0.9 after one Step fits a y speed of 1 scaled by the velocity before the move.
  // The next update moves by 0.81, leaving y at 1.71.
  EXPECT_FLOAT_EQ(Particle(0).speed.y, 0.9f);
  EXPECT_FLOAT_EQ(Particle(0).pos.y, 0.9f);
  UpdateParticle();
  EXPECT_FLOAT_EQ(Particle(0).pos.y, 0.9f + 0.81f);
}

TEST_F(ParticleCoreTest, ColourFadesAndAlphaLosesATenth) {
  OnlyEmitter0([](EMITTER& e) {
    e.color = D3DXCOLOR(1.0f, 0.5f, 0.25f, 1.0f);
    e.life = 10;
  });
  Step();
  // Each update takes colour divided by life off the colour, and a tenth of that off alpha: 1.0/10
  // = 0.1 for red, 1.0/10/10 = 0.01 for alpha.
  EXPECT_FLOAT_EQ(Particle(0).colorStep.r, 0.1f);
  EXPECT_FLOAT_EQ(Particle(0).colorStep.a, 0.01f);
  for (int k = 0; k < 8; ++k) UpdateParticle();
  // The Step's update plus eight more take life from 10 to 1, red to 1.0 - 9*0.1 = 0.1, and alpha
  // to 1.0 - 9*0.01 = 0.91.
  EXPECT_EQ(Particle(0).life, 1);
  EXPECT_NEAR(Particle(0).color.r, 0.1f, 1e-5);
  EXPECT_NEAR(Particle(0).color.a, 0.91f, 1e-5);
  // Vertex colours: clamped, times 255, rounded.
  LPDIRECT3DVERTEXBUFFER9 vb = GetParticleVertexBuffer();
  ASSERT_NE(vb, nullptr);
  const auto* v = reinterpret_cast<const VERTEX_3D*>(vb->Data());
  EXPECT_EQ(v[0].col, static_cast<D3DCOLOR>(Particle(0).color));
  EXPECT_EQ(v[3].col, v[0].col);
  // The corners are written relative to the particle, so they sit 5 units from its centre however
  // far it has moved.
  EXPECT_FLOAT_EQ(v[1].pos.x, 5.0f);
  EXPECT_FLOAT_EQ(v[2].pos.y, -5.0f);
}

TEST_F(ParticleCoreTest, NegativeColourIsClampedInTheVertexOnly) {
  OnlyEmitter0([](EMITTER& e) { e.color = D3DXCOLOR(-3.0f, 7.0f, 0.5f, 1.0f); });
  Step();
  const auto* v = reinterpret_cast<const VERTEX_3D*>(GetParticleVertexBuffer()->Data());
  // D3DCOLOR packs ARGB, so the mask keeps the red and green bytes: -3 clamps to 0 and 7 to 255.
  EXPECT_EQ(v[0].col & 0x00FFFF00u, 0x0000FF00u);  // red 0, green 255
  // The particle itself keeps its unclamped red, faded by only one update.
  EXPECT_LT(Particle(0).color.r, -2.9f);
}

TEST_F(ParticleCoreTest, AutoRotationTurnsEveryLiveParticle) {
  g_vecRotation = D3DXVECTOR3(0.1f, 0.0f, 0.0f);
  Step();
  Step();  // two particles, each with rotation copied at birth
  EXPECT_FLOAT_EQ(Particle(0).rotation.x, 0.1f);
  g_vecRotation = D3DXVECTOR3(0.0f, 0.5f, 0.0f);
  SetParticleAutoRotation(true);
  // After one auto-rotating update, x keeps its birth value 0.1 and y takes the 0.5 set just
  // before. This holds for both live particles.
  UpdateParticle();
  EXPECT_FLOAT_EQ(Particle(0).rotation.x, 0.1f);
  EXPECT_FLOAT_EQ(Particle(0).rotation.y, 0.5f);  // the current value, not the copy
  EXPECT_FLOAT_EQ(Particle(1).rotation.y, 0.5f);
}

TEST_F(ParticleCoreTest, FullPoolDropsTheNextParticleSilently) {
  const D3DXVECTOR3 zero(0, 0, 0), one(1, 1, 1);
  const D3DXCOLOR col(1, 1, 1, 1);
  const std::size_t messages = plat::ShownMessages().size();
  // PARTICLE_MAX + 1 calls: the last finds no free slot and is dropped without any shown message;
  // the ninth-from-last argument is the life.
  for (int i = 0; i < PARTICLE_MAX + 1; ++i) SetParticle(&zero, &one, &one, &col, 5.0f, 628, 0, 628, 0, 50, 0);
  EXPECT_EQ(GetLiveParticleCount(), PARTICLE_MAX);
  EXPECT_EQ(plat::ShownMessages().size(), messages);
  // A freed slot is found again, the lowest first.
  const_cast<PARTICLE&>(Particle(7)).life = 1;
  const_cast<PARTICLE&>(Particle(3)).life = 1;
  // Life 1 makes this update free slots 3 and 7, while the other particles drop from 50 to 49.
  UpdateParticle();
  SetParticle(&zero, &one, &one, &col, 5.0f, 628, 0, 628, 0, 77, 0);
  // The search takes the lowest free slot, 3, before 7.
  EXPECT_EQ(Particle(3).life, 77);
  SetParticle(&zero, &one, &one, &col, 5.0f, 628, 0, 628, 0, 78, 0);
  EXPECT_EQ(Particle(7).life, 78);
}

TEST_F(ParticleCoreTest, SameSeedSameParticles) {
  auto run = [] {
    // Each run starts from InitParticle, so equal vectors show the angles depend only on that
    // restart and the Step count.
    InitParticle();
    std::vector<float> angles;
    for (int frame = 0; frame < 20; ++frame) Step();
    for (int i = 0; i < 20; ++i) {
      angles.push_back(Particle(i).theta);
      angles.push_back(Particle(i).phy);
    }
    return angles;
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first, second);
  // More than 20 distinct values among 40 rules out a constant angle passing the equality check.
  EXPECT_GT(std::set<float>(first.begin(), first.end()).size(), 20u) << "the angles vary";
}

TEST_F(ParticleCoreTest, WithoutAVertexBufferTheUpdateIsSkipped) {
  UninitParticle();
  Step();  // emits into the pool, nothing to write vertices to: no fault
  EXPECT_EQ(GetLiveParticleCount(), 1);
  Step();
  // With the vertex buffer released, Step still emits but skips the update, so the particle keeps
  // its starting life of 100.
  EXPECT_EQ(Particle(0).life, 100);  // not simulated
}
