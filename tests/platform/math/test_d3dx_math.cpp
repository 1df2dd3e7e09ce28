// Reference matrices below were computed independently in double precision
// from the textbook formulas and pasted in as literals.
#include "platform/math/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kDeg = 0.017453292f;

D3DXMATRIX Rows(const float (&v)[4][4]) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = v[i][j];
  return r;
}

// Element-wise comparison with a tolerance relative to the expected magnitude.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tol = 1e-5f,
                      const std::string& what = "") {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tol * (1.0f + std::fabs(expected.m[i][j])))
          << what << " element _" << i + 1 << j + 1;
}

void ExpectVecNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tol = 1e-5f) {
  EXPECT_NEAR(expected.x, actual.x, tol * (1.0f + std::fabs(expected.x)));
  EXPECT_NEAR(expected.y, actual.y, tol * (1.0f + std::fabs(expected.y)));
  EXPECT_NEAR(expected.z, actual.z, tol * (1.0f + std::fabs(expected.z)));
}

// a * b compared with identity, each element allowed an error relative to the
// magnitude of the terms it was summed from (large translations cancel).
void ExpectProductIsIdentity(const D3DXMATRIX& a, const D3DXMATRIX& b, const std::string& what) {
  D3DXMATRIX p;
  D3DXMatrixMultiply(&p, &a, &b);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float scale = 0;
      for (int k = 0; k < 4; ++k) scale += std::fabs(a.m[i][k] * b.m[k][j]);
      EXPECT_NEAR(i == j ? 1.0f : 0.0f, p.m[i][j], 1e-5f * (1.0f + scale))
          << what << " element _" << i + 1 << j + 1;
    }
}

const float kGeneral[4][4] = {{2, 0.5f, -1, 0.25f}, {1.5f, 3, 0.75f, -0.5f}, {-2, 1, 4, 1}, {3, -4, 2, 1}};

}  // namespace

TEST(D3DXMath, BuildersPlaceTranslationInFourthRowAndScaleOnDiagonal) {
  D3DXMATRIX m;
  EXPECT_EQ(&m, D3DXMatrixTranslation(&m, 3, -4, 5));
  ExpectMatrixNear(Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, -4, 5, 1}}), m);

  D3DXVECTOR3 p(1, 2, 3), out;
  EXPECT_EQ(&out, D3DXVec3TransformCoord(&out, &p, &m));
  ExpectVecNear({4, -2, 8}, out);
  D3DXVec3TransformNormal(&out, &p, &m);
  ExpectVecNear({1, 2, 3}, out);  // directions ignore translation

  D3DXMatrixScaling(&m, 2, -3, 0.5f);
  ExpectMatrixNear(Rows({{2, 0, 0, 0}, {0, -3, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}}), m);

  D3DXMatrixIdentity(&m);
  m._23 = 7;  // make sure Identity overwrites whatever was there
  D3DXMatrixIdentity(&m);
  ExpectMatrixNear(D3DXMATRIX(), m);
}

TEST(D3DXMath, SingleAxisRotationsAreLeftHandedRowVector) {
  // A quarter turn about each axis: the axis itself stays put and the next
  // axis in X -> Y -> Z -> X order is reached from the previous one.
  struct Case {
    const char* name;
    D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
    D3DXVECTOR3 axis, from, to;
  };
  const Case cases[] = {
      {"X", D3DXMatrixRotationX, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"Y", D3DXMatrixRotationY, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"Z", D3DXMatrixRotationZ, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX r;
    EXPECT_EQ(&r, c.rotate(&r, 90 * kDeg));
    D3DXVECTOR3 v;
    D3DXVec3TransformCoord(&v, &c.from, &r);
    ExpectVecNear(c.to, v);
    D3DXVec3TransformCoord(&v, &c.axis, &r);
    ExpectVecNear(c.axis, v);
    // A general angle keeps length and has determinant +1 (proper rotation).
    c.rotate(&r, 0.83f);
    float det = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&r, &det, &r));
    EXPECT_NEAR(1.0f, det, 1e-6f);
  }
}

TEST(D3DXMath, YawPitchRollIsRollThenPitchThenYaw) {
  const float yaw = 0.7f, pitch = 1.2f, roll = -0.4f;
  D3DXMATRIX m;
  EXPECT_EQ(&m, D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll));
  ExpectMatrixNear(Rows({{0.470645488f, -0.141108756f, -0.870965638f, 0},
                         {0.850881815f, 0.333753594f, 0.405719947f, 0},
                         {0.233437275f, -0.932039086f, 0.277146498f, 0},
                         {0, 0, 0, 1}}),
                   m, 1e-5f, "reference");

  D3DXMATRIX rz, rx, ry, product;
  D3DXMatrixRotationZ(&rz, roll);
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  D3DXMatrixMultiply(&product, &rz, &rx);
  D3DXMatrixMultiply(&product, &product, &ry);
  ExpectMatrixNear(product, m, 1e-5f, "Rz*Rx*Ry");

  // Each angle alone reduces to its single-axis rotation.
  D3DXMatrixRotationYawPitchRoll(&m, yaw, 0, 0);
  ExpectMatrixNear(ry, m, 1e-6f, "yaw only");
  D3DXMatrixRotationYawPitchRoll(&m, 0, pitch, 0);
  ExpectMatrixNear(rx, m, 1e-6f, "pitch only");
  D3DXMatrixRotationYawPitchRoll(&m, 0, 0, roll);
  ExpectMatrixNear(rz, m, 1e-6f, "roll only");
}

TEST(D3DXMath, LookAtLHMatchesReferenceAndMapsEyeAndTarget) {
  const D3DXVECTOR3 eye(0, 12, -50), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  EXPECT_EQ(&view, D3DXMatrixLookAtLH(&view, &eye, &at, &up));
  ExpectMatrixNear(Rows({{1, 0, 0, 0},
                         {0, 0.972387302f, -0.233372952f, 0},
                         {0, 0.233372952f, 0.972387302f, 0},
                         {0, 0, 51.4198405f, 1}}),
                   view);

  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, &eye, &view);
  ExpectVecNear({0, 0, 0}, v, 1e-5f);
  D3DXVec3TransformCoord(&v, &at, &view);
  ExpectVecNear({0, 0, 51.4198405f}, v);  // straight ahead on +Z
  const D3DXVECTOR3 right(1, 0, 0);
  D3DXVec3TransformCoord(&v, &right, &view);
  EXPECT_GT(v.x, 0.9f);  // world +X stays on the right in a left-handed view
}

TEST(D3DXMath, PerspectiveFovLHMatchesReferenceAndMapsDepthToZeroOne) {
  D3DXMATRIX proj;
  EXPECT_EQ(&proj, D3DXMatrixPerspectiveFovLH(&proj, 60 * kDeg, 1.7777778f, 1, 1000));
  ExpectMatrixNear(Rows({{0.974278539f, 0, 0, 0},
                         {0, 1.73205075f, 0, 0},
                         {0, 0, 1.001001f, 1},
                         {0, 0, -1.001001f, 0}}),
                   proj);

  struct Case {
    D3DXVECTOR3 view, ndc;
  };
  const float top = std::tan(30 * kDeg);
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 0}},                          // near plane
      {{0, 0, 1000}, {0, 0, 1}},                       // far plane
      {{0, top * 10, 10}, {0, 1, 0.900900901f}},       // top edge of the view
      {{1.7777778f * top * 4, 0, 4}, {1, 0, 0.75075075f}},  // right edge
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 v;
    D3DXVec3TransformCoord(&v, &c.view, &proj);
    ExpectVecNear(c.ndc, v);
  }
}

TEST(D3DXMath, InverseUndoesInvertibleMatrices) {
  D3DXMATRIX general = Rows(kGeneral);
  D3DXMATRIX inv;
  float det = 0;
  ASSERT_EQ(&inv, D3DXMatrixInverse(&inv, &det, &general));
  EXPECT_NEAR(-60.5625f, det, 1e-4f);
  ExpectMatrixNear(Rows({{0.111455108f, 0.173374613f, -0.0681114551f, 0.126934985f},
                         {0.243550052f, 0.0825593395f, 0.110423117f, -0.13003096f},
                         {-0.330237358f, 0.227038184f, 0.0536635707f, 0.142414861f},
                         {1.3003096f, -0.643962848f, 0.53869969f, -0.185758514f}}),
                   inv, 1e-5f, "general");

  // Matrices whose scale or translation is far from 1 are still invertible.
  D3DXMATRIX rot, move, tiny, world, view, proj, viewProj;
  D3DXMatrixRotationYawPitchRoll(&rot, 0.3f, -0.9f, 2.0f);
  D3DXMatrixTranslation(&move, 1e5f, -3e4f, 7e4f);
  D3DXMatrixScaling(&tiny, 1e-3f, 2e-3f, 1e-3f);
  D3DXMatrixMultiply(&world, &tiny, &rot);
  D3DXMatrixMultiply(&world, &world, &move);
  const D3DXVECTOR3 eye(0, 12, -50), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 60 * kDeg, 1.7777778f, 1, 1000);
  D3DXMatrixMultiply(&viewProj, &view, &proj);

  struct Case {
    const char* name;
    D3DXMATRIX m;
  };
  const Case cases[] = {{"general", general}, {"scaled rotated translated", world}, {"view*projection", viewProj}};
  for (const Case& c : cases) {
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, nullptr, &c.m)) << c.name;
    ExpectProductIsIdentity(inv, c.m, std::string(c.name) + " inv*m");
    ExpectProductIsIdentity(c.m, inv, std::string(c.name) + " m*inv");
  }
}

TEST(D3DXMath, InverseOfSingularMatrixReturnsNullAndLeavesOutputAlone) {
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  flat._41 = 5;

  // Third row is a combination of the first two; in float the determinant
  // only comes out as rounding noise, which must still count as zero.
  D3DXMATRIX dependent = Rows(kGeneral);
  for (int j = 0; j < 4; ++j) dependent.m[2][j] = 3.0f * dependent.m[0][j] + 0.7f * dependent.m[1][j];

  D3DXMATRIX zero = Rows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});

  struct Case {
    const char* name;
    D3DXMATRIX m;
  };
  const Case cases[] = {{"zero scale", flat}, {"dependent rows", dependent}, {"all zero", zero}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX out = Rows(kGeneral);
    float det = 123;
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &det, &c.m));
    ExpectMatrixNear(Rows(kGeneral), out, 0);
    EXPECT_NEAR(0.0f, det, 1e-4f);
  }
}

TEST(D3DXMath, MultiplyAndTransposeMatchReference) {
  const D3DXMATRIX a = Rows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12.5f}, {-1, 0.5f, 2, 3}});
  const D3DXMATRIX b = Rows({{0.5f, -1, 2, 0}, {3, 1, 0, -2}, {1, 1, 1, 1}, {4, 0, -3, 2}});
  D3DXMATRIX out;
  EXPECT_EQ(&out, D3DXMatrixMultiply(&out, &a, &b));
  ExpectMatrixNear(Rows({{25.5f, 4, -7, 7}, {59.5f, 8, -7, 11}, {95.5f, 12, -8.5f, 16}, {15, 3.5f, -9, 7}}), out);

  EXPECT_EQ(&out, D3DXMatrixTranspose(&out, &a));
  ExpectMatrixNear(Rows({{1, 5, 9, -1}, {2, 6, 10, 0.5f}, {3, 7, 11, 2}, {4, 8, 12.5f, 3}}), out);
}

TEST(D3DXMath, OutputMayAliasAnInput) {
  const D3DXMATRIX a = Rows(kGeneral);
  const D3DXMATRIX b = Rows({{0.5f, -1, 2, 0}, {3, 1, 0, -2}, {1, 1, 1, 1}, {4, 0, -3, 2}});
  D3DXMATRIX expected, m;

  D3DXMatrixMultiply(&expected, &a, &b);
  m = a;
  D3DXMatrixMultiply(&m, &m, &b);
  ExpectMatrixNear(expected, m, 0, "multiply out=a");
  m = b;
  D3DXMatrixMultiply(&m, &a, &m);
  ExpectMatrixNear(expected, m, 0, "multiply out=b");
  m = a;
  D3DXMatrixMultiply(&m, &m, &m);
  D3DXMatrixMultiply(&expected, &a, &a);
  ExpectMatrixNear(expected, m, 0, "multiply out=a=b");

  D3DXMatrixTranspose(&expected, &a);
  m = a;
  D3DXMatrixTranspose(&m, &m);
  ExpectMatrixNear(expected, m, 0, "transpose");

  D3DXMatrixInverse(&expected, nullptr, &a);
  m = a;
  D3DXMatrixInverse(&m, nullptr, &m);
  ExpectMatrixNear(expected, m, 0, "inverse");

  const D3DXVECTOR3 p(1, 2, 3), q(-4, 0.5f, 2);
  D3DXVECTOR3 ve, v;
  D3DXVec3Cross(&ve, &p, &q);
  v = p;
  D3DXVec3Cross(&v, &v, &q);
  EXPECT_EQ(ve, v) << "cross out=a";
  v = q;
  D3DXVec3Cross(&v, &p, &v);
  EXPECT_EQ(ve, v) << "cross out=b";

  D3DXVec3Normalize(&ve, &p);
  v = p;
  D3DXVec3Normalize(&v, &v);
  EXPECT_EQ(ve, v) << "normalize";

  D3DXMATRIX proj;
  D3DXMatrixPerspectiveFovLH(&proj, 60 * kDeg, 1.5f, 1, 100);
  D3DXVec3TransformCoord(&ve, &p, &proj);
  v = p;
  D3DXVec3TransformCoord(&v, &v, &proj);
  EXPECT_EQ(ve, v) << "transform coord";
  D3DXVec3TransformNormal(&ve, &p, &a);
  v = p;
  D3DXVec3TransformNormal(&v, &v, &a);
  EXPECT_EQ(ve, v) << "transform normal";
}

TEST(D3DXMath, VectorProducts) {
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), p(1, 2, 3), q(-4, 0.5f, 2);
  D3DXVECTOR3 v;
  EXPECT_EQ(&v, D3DXVec3Cross(&v, &x, &y));
  ExpectVecNear({0, 0, 1}, v);
  D3DXVec3Cross(&v, &p, &q);
  ExpectVecNear({2.5f, -14, 8.5f}, v);
  EXPECT_FLOAT_EQ(3.0f, D3DXVec3Dot(&p, &q));
  EXPECT_FLOAT_EQ(std::sqrt(14.0f), D3DXVec3Length(&p));
}

TEST(D3DXMath, NormalizeGivesUnitLengthAndZeroForZero) {
  struct Case {
    D3DXVECTOR3 in, expected;
  };
  const Case cases[] = {
      {{3, 0, -4}, {0.6f, 0, -0.8f}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1e-30f, 0, 0}, {0, 0, 0}},  // squares underflow: treated as zero, not NaN
      {{3e20f, 0, -4e20f}, {0.6f, 0, -0.8f}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 v(9, 9, 9);
    EXPECT_EQ(&v, D3DXVec3Normalize(&v, &c.in));
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    ExpectVecNear(c.expected, v);
  }
}

TEST(D3DXMath, NormalMatrixKeepsNormalsPerpendicularUnderNonUniformScale) {
  D3DXMATRIX scale, rot, move, world;
  D3DXMatrixScaling(&scale, 2, 0.5f, 4);
  D3DXMatrixRotationY(&rot, 0.7f);
  D3DXMatrixTranslation(&move, 10, -20, 30);
  D3DXMatrixMultiply(&world, &scale, &rot);
  D3DXMatrixMultiply(&world, &world, &move);

  const D3DXMATRIX n = NormalMatrix(world);
  ExpectMatrixNear(Rows({{0.382421094f, 0, -0.322108844f, 0},
                         {0, 2, 0, 0},
                         {0.161054422f, 0, 0.191210547f, 0},
                         {0, 0, 0, 1}}),
                   n);

  // A surface tangent and its normal stay perpendicular after transforming.
  const D3DXVECTOR3 tangent(1, 1, 0), normal(1, -1, 0.5f);
  ASSERT_FLOAT_EQ(0.0f, D3DXVec3Dot(&tangent, &normal));
  D3DXVECTOR3 t, nn;
  D3DXVec3TransformNormal(&t, &tangent, &world);
  D3DXVec3TransformNormal(&nn, &normal, &n);
  EXPECT_NEAR(0.0f, D3DXVec3Dot(&t, &nn), 1e-5f);

  // Singular: falls back to the upper 3x3 of the world matrix itself.
  const D3DXMATRIX flat = Rows({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 1, 5, 0}, {7, 8, 9, 1}});
  ExpectMatrixNear(Rows({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 1, 5, 0}, {0, 0, 0, 1}}), NormalMatrix(flat), 0);
}
