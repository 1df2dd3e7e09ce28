/*
 * Keeps one effect view as file-local state. KeepCameraView copies the camera's eye, look-at point
 * and field of view into it, and PlaceCameraAtKeptView hands them back to PlaceCamera.
 * ForgetKeptView resets it to a default-constructed view.
 */
#include "view/kept_view.h"

#include "view/camera.h"

namespace {

glfx::EffectView g_kept;

}  // namespace

const glfx::EffectView& GetKeptView() { return g_kept; }

void SetKeptView(const glfx::EffectView& view) { g_kept = view; }

bool KeepCameraView() {
  const CameraState camera = GetCameraState();
  const glfx::Vec3 eye(camera.eye.x, camera.eye.y, camera.eye.z);
  const glfx::Vec3 at(camera.lookAt.x, camera.lookAt.y, camera.lookAt.z);
  // On refusal g_kept is left as it was, kept flag included.
  if (!glfx::IsUsableView(eye, at, camera.fov)) return false;
  g_kept.kept = true;
  g_kept.eye = eye;
  g_kept.at = at;
  g_kept.fov = camera.fov;
  return true;
}

void ForgetKeptView() { g_kept = glfx::EffectView(); }

void PlaceCameraAtKeptView() {
  if (!g_kept.kept) return;
  // PlaceCamera's false result is dropped; the camera then stays where it was.
  PlaceCamera(D3DXVECTOR3(g_kept.eye.x, g_kept.eye.y, g_kept.eye.z), D3DXVECTOR3(g_kept.at.x, g_kept.at.y, g_kept.at.z),
              g_kept.fov);
}
