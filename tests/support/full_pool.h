// A full particle pool on `device`: 32 emitters over 4 textures, lives long
// enough to keep the pool full, after 300 steps. Shared by the picture tests
// and the frame benchmarks so both measure the same scene.
#pragma once

#include "particle/emitter.h"
#include "particle/particle.h"
#include "frame/renderer.h"
#include "view/camera.h"

namespace testsupport {

inline void FillParticlePool(GfxDevice* device) {
  SetDeviceForTesting(device);
  SetDefaultRenderStates(device);
  InitCamera();
  UpdateCamera();
  InitEmitter();
  for (int i = 1; i < EMITTER_MAX; ++i) AddEmitter();
  for (int i = 0; i < EMITTER_MAX; ++i) {
    GetEmitter()[i].life = 200;
    GetEmitter()[i].textureIndex = i % 4;
  }
  InitParticle();
  for (int step = 0; step < 300; ++step) {
    UpdateEmitter();
    UpdateParticle();
  }
}

}  // namespace testsupport
