// A headless editor core for particle tests: a recording device in place of
// the shell's, the keyboard and mouse fed through the raw devices, a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include "editor/panels/emitter_panel.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "platform/input/input_device.h"
#include "frame/renderer.h"
#include "tests/support/headless_input.h"
#include "view/camera.h"

class ParticleCoreTest : public ::testing::Test {
 protected:
  GfxDevice* device = nullptr;

  void SetUp() override {
    plat::Options options;
    options.hasSeed = true;
    options.seed = 12345;
    testsupport::StartHeadlessInput(options);
    device = new GfxDevice();
    SetDeviceForTesting(device);
    InitCamera();
    InitEmitter();
    InitParticle();
    g_vecGravity = g_vecAmbient = g_vecRotation = D3DXVECTOR3(0, 0, 0);
    g_bAdd = true;
    g_bSub = g_bAutoRotation = g_bLighting = false;
    SetEmitterPanelRefresh(false);
  }
  void TearDown() override {
    UninitParticle();
    UninitEmitter();
    UninitCamera();
    SetDeviceForTesting(nullptr);
    device->Release();
    testsupport::StopHeadlessInput();
  }
  // One step of the shell's update, as far as these modules go.
  static void Step() {
    UpdateKeyboard();
    UpdateMouse();
    UpdateEmitter();
    UpdateParticle();
    UpdateCamera();
  }
  static EMITTER& Emitter(int i) { return GetEmitter()[i]; }
  static const PARTICLE& Particle(int i) { return GetParticlePool()[i]; }
  // Leaves only emitter 0 in use, with the given changes.
  template <class F>
  static void OnlyEmitter0(F change) {
    for (int i = 1; i < EMITTER_MAX; ++i) Emitter(i).inUse = 0;
    change(Emitter(0));
  }
};
