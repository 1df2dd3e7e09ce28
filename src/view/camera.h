// The one viewer: eye, look-at point, up vector and vertical field of view,
// steered every frame by the mouse and (while keyboard control is on) the
// keys, then handed to the device as the view and projection transforms.
// Also keeps the view's inverse rotation for quads that face the viewer.
#pragma once

#include "platform/gfx/gfx.h"
#include "platform/math/d3d_types.h"

// Everything the state dump shows about the camera.
struct CameraState {
  D3DXVECTOR3 eye;
  D3DXVECTOR3 lookAt;
  D3DXVECTOR3 up;  // the up axis of the current view
  float fov;             // vertical field of view, degrees
  bool keyboardControl;  // whether the camera keys are active
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX inverseView;  // view inverse with a zero translation row
};

void InitCamera();
void UninitCamera();
// Applies the controls and sets the transforms on the shell's device.
void UpdateCamera();
// The same on a given device; with null the matrices are computed and kept
// but nothing is set.
void UpdateCameraOn(GfxDevice* pDevice);
// Looks at a new point; the eye stays where it is.
void SetCameraLookAt(const D3DXVECTOR3& posR);
// Puts the eye and the point looked at where given (the orbits keep their
// distance); a field of view outside 0..180 degrees keeps the current one. A
// view straight down (or up) takes another up axis (glfx::LookAtUp). False,
// with nothing changed, for points a camera cannot look between
// (glfx::FindLookFault).
bool PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, float fov);

D3DXMATRIX GetInverseViewMatrix();
CameraState GetCameraState();
