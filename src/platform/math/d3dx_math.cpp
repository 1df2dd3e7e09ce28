#include "platform/math/d3dx_math.h"

#include <cfloat>
#include <cmath>

namespace {

// A determinant is treated as zero when it is no larger than the rounding
// error its own float evaluation can carry. `bound` is the same expansion with
// every product taken in absolute value, so the test is independent of the
// matrix's scale and of translation (which never enters a 3x3 determinant and
// is multiplied by zeros in the 4x4 one of an affine matrix).
constexpr float kSingularTolerance = 16.0f * FLT_EPSILON;

bool IsNegligibleDeterminant(float det, float bound) {
  // Written so that NaN also counts as singular.
  return !(std::fabs(det) > kSingularTolerance * bound);
}

D3DXMATRIX MakeMatrix(float m11, float m12, float m13, float m14,  //
                      float m21, float m22, float m23, float m24,  //
                      float m31, float m32, float m33, float m34,  //
                      float m41, float m42, float m43, float m44) {
  D3DXMATRIX r;
  r._11 = m11; r._12 = m12; r._13 = m13; r._14 = m14;
  r._21 = m21; r._22 = m22; r._23 = m23; r._24 = m24;
  r._31 = m31; r._32 = m32; r._33 = m33; r._34 = m34;
  r._41 = m41; r._42 = m42; r._43 = m43; r._44 = m44;
  return r;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The cross product with every product in absolute value: the magnitude the
// components of Cross(a, b) were computed from.
D3DXVECTOR3 CrossBound(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return {std::fabs(a.y * b.z) + std::fabs(a.z * b.y), std::fabs(a.z * b.x) + std::fabs(a.x * b.z),
          std::fabs(a.x * b.y) + std::fabs(a.y * b.x)};
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  float len = std::sqrt(Dot(v, v));
  if (std::isinf(len)) {
    // The squares overflowed; scale down first so huge vectors keep their direction.
    float big = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    D3DXVECTOR3 s = v * (1.0f / big);
    return s * (1.0f / std::sqrt(Dot(s, s)));
  }
  if (!(len > 0.0f)) return {};
  return v * (1.0f / len);
}

}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX();
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  *pOut = *pM1 * *pM2;  // the product is built in a temporary, so aliasing is safe
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
  *pOut = D3DXMATRIX();
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
  *pOut = D3DXMATRIX();
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(1, 0, 0, 0,   //
                     0, c, s, 0,   //
                     0, -s, c, 0,  //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(c, 0, -s, 0,  //
                     0, 1, 0, 0,   //
                     s, 0, c, 0,   //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *pOut = MakeMatrix(c, s, 0, 0,   //
                     -s, c, 0, 0,  //
                     0, 0, 1, 0,   //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll) {
  // RotationZ(roll) * RotationX(pitch) * RotationY(yaw), multiplied out.
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  *pOut = MakeMatrix(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,  //
                     cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                     cp * sy, -sp, cp * cy, 0,                                    //
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  const D3DXVECTOR3 eye = *pEye;
  const D3DXVECTOR3 zaxis = Normalized(*pAt - eye);
  const D3DXVECTOR3 xaxis = Normalized(Cross(*pUp, zaxis));
  const D3DXVECTOR3 yaxis = Cross(zaxis, xaxis);
  *pOut = MakeMatrix(xaxis.x, yaxis.x, zaxis.x, 0,  //
                     xaxis.y, yaxis.y, zaxis.y, 0,  //
                     xaxis.z, yaxis.z, zaxis.z, 0,  //
                     -Dot(xaxis, eye), -Dot(yaxis, eye), -Dot(zaxis, eye), 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf) {
  const float yscale = 1.0f / std::tan(fovy * 0.5f);
  const float xscale = yscale / aspect;
  const float q = zf / (zf - zn);
  *pOut = MakeMatrix(xscale, 0, 0, 0,  //
                     0, yscale, 0, 0,  //
                     0, 0, q, 1,       //
                     0, 0, -zn * q, 0);
  return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
  const auto& a = pM->m;
  // 2x2 minors of the top two rows (s) and bottom two rows (c); the
  // determinant and every cofactor are sums of products of these.
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];

  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (pDeterminant) *pDeterminant = det;

  auto ab = [](float p, float q) { return std::fabs(p) + std::fabs(q); };
  const float bound =
      ab(a[0][0] * a[1][1], a[1][0] * a[0][1]) * ab(a[2][2] * a[3][3], a[3][2] * a[2][3]) +
      ab(a[0][0] * a[1][2], a[1][0] * a[0][2]) * ab(a[2][1] * a[3][3], a[3][1] * a[2][3]) +
      ab(a[0][0] * a[1][3], a[1][0] * a[0][3]) * ab(a[2][1] * a[3][2], a[3][1] * a[2][2]) +
      ab(a[0][1] * a[1][2], a[1][1] * a[0][2]) * ab(a[2][0] * a[3][3], a[3][0] * a[2][3]) +
      ab(a[0][1] * a[1][3], a[1][1] * a[0][3]) * ab(a[2][0] * a[3][2], a[3][0] * a[2][2]) +
      ab(a[0][2] * a[1][3], a[1][2] * a[0][3]) * ab(a[2][0] * a[3][1], a[3][0] * a[2][1]);
  if (IsNegligibleDeterminant(det, bound)) return nullptr;

  const float inv = 1.0f / det;
  D3DXMATRIX r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  *pOut = r;
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

D3DXMATRIX NormalMatrix(const D3DXMATRIX& world) {
  const D3DXVECTOR3 a0(world._11, world._12, world._13);
  const D3DXVECTOR3 a1(world._21, world._22, world._23);
  const D3DXVECTOR3 a2(world._31, world._32, world._33);
  // Row i of the cofactor matrix is the cross product of the other two rows;
  // the inverse-transpose is the cofactor matrix over the determinant.
  const D3DXVECTOR3 r0 = Cross(a1, a2), r1 = Cross(a2, a0), r2 = Cross(a0, a1);
  const float det = Dot(a0, r0);
  const D3DXVECTOR3 abs0(std::fabs(a0.x), std::fabs(a0.y), std::fabs(a0.z));
  const float bound = Dot(abs0, CrossBound(a1, a2));

  D3DXMATRIX out;
  if (IsNegligibleDeterminant(det, bound)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out.m[i][j] = world.m[i][j];
    return out;
  }
  const float inv = 1.0f / det;
  const D3DXVECTOR3 rows[3] = {r0 * inv, r1 * inv, r2 * inv};
  for (int i = 0; i < 3; ++i) {
    out.m[i][0] = rows[i].x;
    out.m[i][1] = rows[i].y;
    out.m[i][2] = rows[i].z;
  }
  return out;
}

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
  const D3DXVECTOR3 v = *pV;
  const D3DXMATRIX& m = *pM;
  D3DXVECTOR3 r(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41,
                v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43);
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
