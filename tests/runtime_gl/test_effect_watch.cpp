// The player's file watching: a changed file is played anew from its start,
// one that does not load leaves the old effect playing and says why, once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "effect_watch.h"
#include "tests/runtime_gl/player_effects.h"

namespace {

namespace fs = std::filesystem;

// Writes `text` and moves the file's time on, so a change within one tick of the clock shows.
void Rewrite(const fs::path& path, const std::string& text, int step) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(step));
}

std::uint32_t BlendOf(const glfx_effect* effect) {
  glfx_effect_switches s{};
  glfx_effect_get_switches(effect, &s);
  return s.blend;
}

}  // namespace

TEST(PlayerWatch, AChangedFileIsPlayedAnewAndABadOneKeepsTheOld) {
  const fs::path dir = fs::temp_directory_path() / ("glimmerloom-watch-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "fx.glfx";
  Rewrite(file, playertest::EffectText({glfx::Blend::Additive}), 0);

  glfx_context* ctx = nullptr;
  ASSERT_EQ(glfx_context_create(nullptr, &ctx), GLFX_OK);
  {
    player::PlayedEffect played(ctx, file.string(), 9);
    std::string message;
    ASSERT_TRUE(played.Open(message)) << message;
    EXPECT_EQ(BlendOf(played.Effect()), static_cast<std::uint32_t>(GLFX_BLEND_ADDITIVE));
    glfx_instance_step(played.Instance(), 30);
    EXPECT_EQ(played.Check(message), player::PlayedEffect::Change::None);
    EXPECT_EQ(glfx_instance_updates(played.Instance()), 30u) << "nothing changed, nothing restarted";

    struct Step {
      const char* what;
      std::string text;  // empty: the file is removed
      player::PlayedEffect::Change expected;
      std::uint32_t blend;    // of the effect playing afterwards
      const char* message;    // part of what is said
    };
    const Step steps[] = {
        {"saved with another blend", playertest::EffectText({glfx::Blend::Subtractive}),
         player::PlayedEffect::Change::Reloaded, GLFX_BLEND_SUBTRACTIVE, "loaded again"},
        {"half written", "{\"format\": \"glimmerloom-effect\", \"version\": 1, \"emi",
         player::PlayedEffect::Change::Failed, GLFX_BLEND_SUBTRACTIVE, "still playing"},
        {"not an effect", "{\"format\": \"glimmerloom-effect\", \"version\": 1, \"emitters\": 3}",
         player::PlayedEffect::Change::Failed, GLFX_BLEND_SUBTRACTIVE, "is missing"},
        {"removed", "", player::PlayedEffect::Change::Failed, GLFX_BLEND_SUBTRACTIVE, "gone"},
        {"saved again, good", playertest::EffectText({glfx::Blend::Alpha}), player::PlayedEffect::Change::Reloaded,
         GLFX_BLEND_ALPHA, "loaded again"},
    };
    int tick = 1;
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      glfx_instance_step(played.Instance(), 7);
      const std::uint64_t before = glfx_instance_updates(played.Instance());
      if (s.text.empty()) fs::remove(file);
      else Rewrite(file, s.text, tick++);
      message.clear();
      EXPECT_EQ(played.Check(message), s.expected);
      EXPECT_NE(message.find(s.message), std::string::npos) << message;
      EXPECT_EQ(BlendOf(played.Effect()), s.blend);
      const bool reloaded = s.expected == player::PlayedEffect::Change::Reloaded;
      EXPECT_EQ(glfx_instance_updates(played.Instance()), reloaded ? 0u : before)
          << "a new effect plays from its start; the old one plays on";
      // Said once: the same file is not tried again until it changes.
      EXPECT_EQ(played.Check(message), player::PlayedEffect::Change::None);
    }
  }
  glfx_context_destroy(ctx);
  fs::remove_all(dir);
}
