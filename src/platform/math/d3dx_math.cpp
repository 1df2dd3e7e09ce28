/*
 * Gives the D3DX-style matrix and vector helpers their bodies. Most of them forward to the glfx
 * math of the particle runtime and write the result through pOut. Rotations, transpose and the two
 * vector transforms are written out here using the row-vector layout (v * M), in which the
 * translation sits in _41.._43. Each body copies or computes its result before storing it, so the
 * output may alias an input.
 */
#include "platform/math/d3dx_math.h"

#include <cmath>

namespace {

using glfx::Cross;
using glfx::Dot;
using glfx::Normalized;
using glfx::MakeMatrix;

}  // namespace

// Assigns a default-constructed matrix, which serves as the identity here and in
// D3DXMatrixScaling.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX();
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  *pOut = *pM1 * *pM2;  // the product is built in a temporary, so aliasing is safe
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
  *pOut = glfx::MatrixTranslation(x, y, z);
  return pOut;
}

// Starts from the identity and overwrites only the diagonal. For example, (2, 3, 4) gives diag(2,
// 3, 4, 1), with no translation.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
  *pOut = D3DXMATRIX();
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

// Rows are the images of the axes. Angle pi/2 sends +Y to row 1 = (0, 0, 1), so +Y turns to +Z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(1, 0, 0, 0,   //
                     0, c, s, 0,   //
                     0, -s, c, 0,  //
                     0, 0, 0, 1);
  return pOut;
}

// Angle pi/2 sends +Z to row 2 = (s, 0, c) = (1, 0, 0). This matches the header's +Z-towards-+X
// rule.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(c, 0, -s, 0,  //
                     0, 1, 0, 0,   //
                     s, 0, c, 0,   //
                     0, 0, 0, 1);
  return pOut;
}

// Angle pi/2 sends +X to row 0 = (c, s, 0) = (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(c, s, 0, 0,   //
                     -s, c, 0, 0,  //
                     0, 0, 1, 0,   //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll) {
  *pOut = glfx::MatrixRotationYawPitchRoll(yaw, pitch, roll);
  return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  *pOut = glfx::MatrixLookAtLH(*pEye, *pAt, *pUp);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf) {
  *pOut = glfx::MatrixPerspectiveFovLH(fovy, aspect, zn, zf);
  return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
  // Turns glfx::MatrixInverse's bool result into the D3DX null-on-failure return.
  return glfx::MatrixInverse(*pM, *pOut, pDeterminant) ? pOut : nullptr;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  // Builds into a local first, so a call with pOut == pM still reads the untouched source.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}


// For example, (3, 4, 0) gives sqrt(25) = 5.
float D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(Dot(*pV, *pV)); }

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) { return Dot(*pV1, *pV2); }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = Cross(*pV1, *pV2);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  *pOut = Normalized(*pV);
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  // Copying the input first lets pOut be pV.
  const D3DXVECTOR3 v = *pV;
  const D3DXMATRIX& m = *pM;
  D3DXVECTOR3 r(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41,
                v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43);
  // For an affine matrix (last column 0, 0, 0, 1) w is 1 and the divide changes nothing. A
  // projection gives w equal to view-space z.
  const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
  if (w != 0.0f) r *= 1.0f / w;
  *pOut = r;
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const D3DXMATRIX& m = *pM;
  *pOut = D3DXVECTOR3(v.x * m._11 + v.y * m._21 + v.z * m._31,
                      v.x * m._12 + v.y * m._22 + v.z * m._32,
                      v.x * m._13 + v.y * m._23 + v.z * m._33);
  return pOut;
}
