/*
 * Each getter returns one function-local static, built on its first call, so other files'
 * namespace-scope references bind to an already constructed object.
 */
#include "particle/effect_instance.h"

glfx::Effect& GetLiveEffect() {
  static glfx::Effect effect;
  return effect;
}

glfx::Instance& GetLiveInstance() {
  static glfx::Instance instance;
  return instance;
}
