// Vector and matrix helpers with the D3DX calling shape: the result goes
// through the first (pointer) argument, which is also returned so calls can
// be nested. Row vectors (p * M), left-handed coordinates, single precision.
// Every function reads all of its inputs before writing the output, so the
// output may be the same object as any input.
#pragma once

#include "platform/math/d3d_types.h"

// --- Matrices -------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);

// pOut = pM1 * pM2: transforming by the result applies pM1 first, then pM2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);

// Rotations by an angle in radians; positive angles turn clockwise when
// looking along the axis towards the origin (Y: +Z towards +X).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle);

// Roll about Z, then pitch about X, then yaw about Y:
// RotationZ(roll) * RotationX(pitch) * RotationY(yaw).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll);

// View matrix looking from pEye towards pAt; +Z points at the target.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);

// Projection with a vertical field of view (radians); view-space depth zn..zf
// maps to 0..1 after the divide by w (w = view-space z).
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf);

// Writes the inverse of pM to pOut and returns pOut. When the matrix is
// singular (its determinant is zero up to the rounding of its own
// computation) returns nullptr and leaves pOut untouched. pDeterminant, when
// not null, always receives the computed determinant.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM);

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);

// Matrix for transforming normals by `world` (use with D3DXVec3TransformNormal):
// the inverse-transpose of its upper 3x3, with zero translation. Normals come
// out unnormalised under scaling. When the 3x3 is singular, the upper 3x3 of
// `world` itself is returned instead.
using glfx::NormalMatrix;

// --- Vectors --------------------------------------------------------------

float D3DXVec3Length(const D3DXVECTOR3* pV);
float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);

// Unit vector in the direction of pV; a zero-length vector gives (0, 0, 0).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);

// (x, y, z, 1) * M, divided by the resulting w. A point that lands on w = 0
// keeps its undivided x, y, z rather than turning into infinities.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);

// (x, y, z, 0) * M: direction transform, translation ignored.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
