// The model: one mesh with its materials and textures, loaded from
// "data\MODEL\tank000.x" at start-up, and a world transform the keys steer
// every frame (M/N scale, arrows turn, W/A/S/D move, F2 turns the keys off
// and on). The draw goes subset by subset with each material and texture.
#pragma once

#include "platform/math/d3d_types.h"

// Everything the state dump shows about the model.
struct ModelState {
  D3DXVECTOR3 position;
  D3DXVECTOR3 rotation;  // degrees: x pitch, y yaw, z roll
  D3DXVECTOR3 scale;
  float scaleFactor;     // uniform scale the keys change
  bool control;          // whether the keys steer the model
  DWORD materialCount;   // materials and subsets of the loaded mesh, 0 when none
  D3DXMATRIX world;
};

void InitModel();
void UninitModel();
void UpdateModel();
void DrawModel();
D3DXMATRIX GetModelWorldMatrix();
ModelState GetModelState();

// Puts back the program-start values that InitModel keeps on purpose
// (scale factor 1, key control on), so tests start from a known state.
void ResetModelControlsForTesting();
