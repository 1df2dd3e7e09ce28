/*
 * Starts and stops the shell in two layers. Init creates the device and starts the modules only
 * when that succeeds, and Uninit stops the modules before it releases the device. InitModules and
 * UninitModules each walk the modules in a fixed sequence, with the debug manager first on start
 * and last on stop.
 */
#include "shell/modules.h"

#include "diagnostics/debug_manager.h"
#include "diagnostics/debug_text.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "particle/emitter.h"
#include "particle/particle.h"
#include "particle/preview.h"
#include "frame/renderer.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"
#include "scene/model.h"
#include "scene/shadow.h"
#include "scene/sky_dome.h"
#include "view/camera.h"
#include "view/light.h"

void InitModules(plat::HWND hWnd) {
  CreateDebugManager()->Init();
  InitKeyboard(nullptr, hWnd);
  InitMouse(nullptr, hWnd);
  InitCamera();
  InitLight();
  InitEmitter();
  InitShadow();
  InitParticle();
  InitPreview();
  InitModel();
  InitMeshField();
  InitMeshWall();
  InitSkyDome();
  InitDebugText();
  // Both grids are rebuilt with the same arguments once every module, their own Init included, has
  // started.
  RebuildMeshField(10.0f, 50);
  RebuildMeshWall(10.0f, 50);
}

void UninitModules() {
  UninitDebugText();
  UninitShadow();
  UninitParticle();
  UninitMeshField();
  UninitMeshWall();
  UninitSkyDome();
  UninitModel();
  UninitEmitter();
  UninitLight();
  UninitCamera();
  UninitMouse();
  UninitKeyboard();
  UninitDebugManagers();
}

HRESULT Init(plat::HWND hWnd, BOOL bWindow) {
  if (FAILED(InitDevice(hWnd, bWindow))) return E_FAIL;
  InitModules(hWnd);
  return S_OK;
}

void Uninit() {
  UninitModules();
  UninitDevice();
}
