// Effects for the renderer's and the player's tests, written as effect
// documents: several emitters over three of the editor's textures, with the
// blending, rotation and light under test.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "glfx/effect_format.h"

namespace playertest {

struct Look {
  glfx::Blend blend = glfx::Blend::Additive;
  bool autoRotation = false;
  bool lighting = false;
  glfx::Vec3 rotation{0.0f, 0.0f, 0.0f};
};

// The textures are named as the editor names its own ("data\TEXTURE\...")
// and found through `file` relative to `folder` (empty: by absolute path).
inline std::string EffectText(const Look& look, float radiusScale = 1.0f) {
  glfx::EffectDocument d;
  auto emitter = [&](int slot, glfx::Vec3 center, glfx::Vec3 speed, glfx::Vec3 velocity, glfx::Color color,
                     float radius, int theta, int life, int texture) {
    glfx::EmitterRecord& e = d.aEmitter[slot];
    e = glfx::DefaultEmitter();
    e.center = center;
    e.speed = speed;
    e.velocity = velocity;
    e.color = color;
    e.radius = radius * radiusScale;
    e.theta = theta;
    e.life = life;
    e.textureIndex = texture;
  };
  emitter(0, {0, 0, 0}, {0.6f, 0.8f, 0.6f}, {1, 1, 1}, {1.0f, 0.6f, 0.2f, 0.8f}, 4.0f, 628, 90, 0);
  emitter(1, {10, 2, 0}, {0.5f, 1.0f, 0.4f}, {0.99f, 0.99f, 0.99f}, {0.3f, 0.6f, 1.0f, 0.6f}, 6.0f, 314, 70, 1);
  emitter(2, {-10, -3, 5}, {0.7f, 0.5f, 0.7f}, {1, 1, 1}, {0.8f, 1.0f, 0.5f, 1.0f}, 3.0f, 628, 60, 2);
  emitter(3, {0, 5, -5}, {0.4f, 0.4f, 0.4f}, {1, 1, 1}, {1.0f, 1.0f, 1.0f, 0.9f}, 5.0f, 628, 80, 1);
  d.nEmitterNum = 4;
  d.gravity = glfx::Vec3(0.0f, -0.002f, 0.0f);
  d.rotation = look.rotation;
  d.bAdd = look.blend == glfx::Blend::Additive;
  d.bSub = look.blend == glfx::Blend::Subtractive;
  d.bAutoRotation = look.autoRotation;
  d.bLighting = look.lighting;
  d.field = {{-250.0f, 0.0f, 250.0f}, 50, 50, 10.0f};
  d.wall = d.field;
  const std::string data = GLIMMERLOOM_SOURCE_DIR "/data/TEXTURE/";
  d.textures = {{data + "effect001.jpg", "data\\TEXTURE\\effect001.jpg"},
                {data + "effect004.jpg", "data\\TEXTURE\\effect004.jpg"},
                {data + "shadow000.png", "data\\TEXTURE\\shadow000.png"}};
  std::string text, error;
  EXPECT_TRUE(glfx::EncodeEffect(d, text, error)) << error;
  return text;
}

}  // namespace playertest
