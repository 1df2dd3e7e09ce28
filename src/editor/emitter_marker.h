// The mark on the edited emitter: where its particles start, seen through
// the camera, as a small cross with a circle at its centre that the window
// draws over the scene. It is the window's alone: the scene's pictures
// (screenshots, exports) and the state dump's draws never hold it. The tool
// settings switch it off and on.
#pragma once

// Once a frame, after the camera moved: places the mark, or hides it when it
// is switched off, the edited slot is free or its centre is behind the eye.
void UpdateEmitterMarker();
