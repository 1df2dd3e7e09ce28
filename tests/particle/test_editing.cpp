/*
 * Drives the editor core through the fixture: raw key and mouse events are queued, each Step runs
 * one update of keyboard, mouse, emitter, particle and camera, and the tests then read the
 * emitter, particle and camera state. A key must be pressed before a Step and released after it to
 * be seen, so each press-Step-release sequence is one input. The tests cover selection limits,
 * held and one-shot keys, mouse dragging, which emitter an edit reaches, adding emitters, and
 * aiming the camera.
 */
#include "tests/particle/particle_fixture.h"

namespace {
// Only queues the event; the key state changes at the next Step, when UpdateKeyboard runs before
// the emitter update reads it.
void Press(int key) { plat::RawKeyEvent(key, true); }
void Let(int key) { plat::RawKeyEvent(key, false); }
}  // namespace

TEST_F(ParticleCoreTest, SelectionStopsAtBothEnds) {
  Press(DIK_COMMA);
  Step();
  Let(DIK_COMMA);
  // Comma at index 0 stays at 0, yet the panel refresh that SetUp cleared is now pending.
  EXPECT_EQ(GetEditEmitterIndex(), 0);
  EXPECT_TRUE(IsEmitterPanelRefreshPending());
  // Per the case table below, SetEditEmitterIndex clamps: -5 gives 0, 40 gives 31, 7 stays 7.
  SetEditEmitterIndex(31);
  Step();
  Press(DIK_PERIOD);
  Step();
  Let(DIK_PERIOD);
  EXPECT_EQ(GetEditEmitterIndex(), 31);
  struct Case {
    int in, out;
  };
  for (const Case c : {Case{-5, 0}, Case{40, 31}, Case{7, 7}}) {
    SetEditEmitterIndex(c.in);
    EXPECT_EQ(GetEditEmitterIndex(), c.out) << c.in;
  }
}

TEST_F(ParticleCoreTest, HeldKeysMoveAndRecolourEveryFrame) {
  Press(DIK_UP);
  // Ten frames of Up give -100, so Up moves z by -10 a frame and Down moves it back by +10.
  for (int i = 0; i < 10; ++i) Step();
  Let(DIK_UP);
  EXPECT_FLOAT_EQ(Emitter(0).center.z, -100.0f);
  Press(DIK_DOWN);
  for (int i = 0; i < 10; ++i) Step();
  Let(DIK_DOWN);
  EXPECT_FLOAT_EQ(Emitter(0).center.z, 0.0f);

  // Colour keys: a component per pair, 2.0 a frame, no clamp.
  struct Colour {
    int key;
    float D3DXCOLOR::*component;
    float delta;
  };
  for (const Colour c : {Colour{DIK_W, &D3DXCOLOR::r, -2.0f}, Colour{DIK_S, &D3DXCOLOR::r, 2.0f},
                         Colour{DIK_E, &D3DXCOLOR::g, -2.0f}, Colour{DIK_D, &D3DXCOLOR::g, 2.0f},
                         Colour{DIK_R, &D3DXCOLOR::b, -2.0f}, Colour{DIK_F, &D3DXCOLOR::b, 2.0f}}) {
    const float before = Emitter(0).color.*c.component;
    // Cleared for each key, so each key's own edit has to set the refresh again.
    SetEmitterPanelRefresh(false);
    Press(c.key);
    // Two Steps while held, then one after release, must add exactly two deltas: with W and red
    // from 0.5, the result is 0.5 - 4 = -3.5.
    Step();
    Step();
    Let(c.key);
    Step();
    EXPECT_FLOAT_EQ(Emitter(0).color.*c.component, before + 2 * c.delta) << c.key;
    EXPECT_TRUE(IsEmitterPanelRefreshPending()) << c.key;
  }
  // None of the six keys touches alpha.
  EXPECT_FLOAT_EQ(Emitter(0).color.a, 1.0f);
}

TEST_F(ParticleCoreTest, SpeedKeysActOncePerPress) {
  // O is held for five frames but acts once: x and y go from 1 to 2 while z stays 1, and one press
  // of L brings x back to 1.
  Press(DIK_O);
  for (int i = 0; i < 5; ++i) Step();
  Let(DIK_O);
  Step();
  EXPECT_FLOAT_EQ(Emitter(0).speed.x, 2.0f);
  EXPECT_FLOAT_EQ(Emitter(0).speed.y, 2.0f);
  EXPECT_FLOAT_EQ(Emitter(0).speed.z, 1.0f);
  Press(DIK_L);
  Step();
  Let(DIK_L);
  Step();
  EXPECT_FLOAT_EQ(Emitter(0).speed.x, 1.0f);
}

TEST_F(ParticleCoreTest, LeftDragMovesTheCentreInTheXYPlane) {
  // This first Step records (600, 400) as the start of the drag, before the button goes down.
  plat::RawCursor(600, 400);
  Step();
  plat::RawMouseButton(0, true);
  plat::RawCursor(650, 400);  // 50 px right
  Step();
  EXPECT_FLOAT_EQ(Emitter(0).center.x, 5.0f);
  plat::RawCursor(650, 350);  // 50 px up
  Step();
  plat::RawMouseButton(0, false);
  Step();
  EXPECT_FLOAT_EQ(Emitter(0).center.y, 5.0f);
  EXPECT_FLOAT_EQ(Emitter(0).center.z, 0.0f);
  // The drag refreshes the panel at once: nothing is left pending.
  EXPECT_FALSE(IsEmitterPanelRefreshPending());
}

TEST_F(ParticleCoreTest, BindingsOfAFrameEditTheEmitterSelectedWhenItBegan) {
  // Comma and W arrive in the same frame: W still edits slot 1, the selection at the start of the
  // frame, while the selection moves to 0.
  AddEmitter();
  SetEditEmitterIndex(1);
  Press(DIK_COMMA);
  Press(DIK_W);
  Step();
  Let(DIK_COMMA);
  Let(DIK_W);
  EXPECT_EQ(GetEditEmitterIndex(), 0);
  // One frame of W on the default red of 0.5.
  EXPECT_FLOAT_EQ(Emitter(1).color.r, 0.5f - 2.0f);
  EXPECT_FLOAT_EQ(Emitter(0).color.r, 0.5f);
}

TEST_F(ParticleCoreTest, SpaceAddsAnEmitterThatEmitsTheSameFrame) {
  Press(DIK_SPACE);
  Step();
  Let(DIK_SPACE);
  EXPECT_EQ(GetEmitterNum(), 2);
  EXPECT_EQ(Emitter(1).inUse, 1);
  EXPECT_EQ(GetLiveParticleCount(), 2);
  Step();
  EXPECT_EQ(GetEmitterNum(), 2);  // held Space does not add again
  // Slots past the tenth emit too.
  for (int i = 2; i < EMITTER_MAX + 3; ++i) AddEmitter();
  EXPECT_EQ(GetEmitterNum(), EMITTER_MAX);
  // The pool is emptied so the single Step below yields one particle per emitter.
  InitParticle();
  Step();
  EXPECT_EQ(GetLiveParticleCount(), EMITTER_MAX);
  EXPECT_EQ(Particle(31).life, 99);
}

TEST_F(ParticleCoreTest, EditsReachOnlyLaterParticles) {
  // This first Step gives particle 0 the default red of 0.5; the S edit then comes before the next
  // Step's birth, so only particle 1 gets 2.5.
  Step();
  Press(DIK_S);
  Step();
  Let(DIK_S);
  EXPECT_FLOAT_EQ(Emitter(0).color.r, 2.5f);
  EXPECT_LT(Particle(0).color.r, 0.5f);  // born before the edit
  EXPECT_GT(Particle(1).color.r, 2.4f);
}

TEST_F(ParticleCoreTest, LeftShiftVAimsTheCameraWithoutMovingIt) {
  // Shift+V points lookAt at this centre while eye y and z stay where they were.
  Emitter(0).center = D3DXVECTOR3(0, 0, -100);
  Step();
  const D3DXVECTOR3 eye = GetCameraState().eye;
  Press(DIK_LSHIFT);
  Press(DIK_V);
  Step();
  Let(DIK_V);
  Let(DIK_LSHIFT);
  const CameraState c = GetCameraState();
  EXPECT_FLOAT_EQ(c.lookAt.z, -100.0f);
  EXPECT_FLOAT_EQ(c.eye.z, eye.z);
  EXPECT_FLOAT_EQ(c.eye.y, eye.y);
  // V alone does not.
  Emitter(0).center = D3DXVECTOR3(0, 0, 30);
  Press(DIK_V);
  Step();
  Let(DIK_V);
  EXPECT_FLOAT_EQ(GetCameraState().lookAt.z, -100.0f);
}
