/*
 * Projects the edited emitter's centre into back-buffer pixels and hands the marker to the
 * platform. When the switch is off, the index is out of range, the slot is free or the centre is
 * behind the eye, the marker is sent as default-constructed.
 */
#include "editor/emitter_marker.h"

#include "editor/tool_settings.h"
#include "particle/emitter.h"
#include "platform/gfx/gfx.h"
#include "platform/os/os.h"
#include "view/camera.h"

namespace {
constexpr float SCENE_WIDTH = static_cast<float>(GfxDevice::BACK_BUFFER_WIDTH);
constexpr float SCENE_HEIGHT = static_cast<float>(GfxDevice::BACK_BUFFER_HEIGHT);
}  // namespace

void UpdateEmitterMarker() {
  plat::SceneMarker marker;
  const int index = GetEditEmitterIndex();
  const EMITTER* emitters = GetEmitter();
  if (GetToolSettings().emitterMarker && emitters != nullptr && index >= 0 && index < EMITTER_MAX &&
      emitters[index].inUse != 0) {
    const CameraState camera = GetCameraState();
    const D3DXMATRIX m = camera.view * camera.projection;
    const glfx::Vec3& p = emitters[index].center;
    // Row vectors, as the device transforms them.
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // A w at or below the small margin means the point is at or behind the eye, so it stays
    // hidden; the margin also keeps the divisions below away from zero.
    if (w > 1e-6f) {
      marker.shown = true;
      marker.x = (x / w + 1.0f) * 0.5f * SCENE_WIDTH;
      // Clip-space y grows upward but pixel rows grow downward, hence 1 - y/w: y/w = 1 lands on
      // row 0, and y/w = -1 lands on the bottom edge.
      marker.y = (1.0f - y / w) * 0.5f * SCENE_HEIGHT;
    }
  }
  plat::SetSceneMarker(marker);
}
