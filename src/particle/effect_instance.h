// The editor's one instance of the particle runtime and the effect it plays.
// The emitter module's slots and the particle module's global settings are
// this effect's fields, so what the keys, panels and files edit is exactly
// what the pool plays, update by update.
#pragma once

#include "glfx/effect.h"
#include "glfx/instance.h"

glfx::Effect& GetLiveEffect();
glfx::Instance& GetLiveInstance();
