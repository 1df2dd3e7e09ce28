/*
 * Builds effect documents as JSON text in memory for the runtime's tests, and loads them through
 * the C API. Document starts from the editor's default emitter record and default globals, lays
 * the caller's changes over them through Object, fills the other 31 slots with zeroed records and
 * appends a texture table. Load hands the text to glfx_effect_load_memory and turns any refusal
 * into a test failure.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

namespace fixtures {

namespace {

// `fields` is taken by value, so the caller's defaults stay untouched. Changes overwrite or add
// keys. The text comes out in std::map key order, so fields appear alphabetically. Values are
// pasted verbatim, so a string value must carry its own quotes.
std::string Object(Fields fields, const Fields& changes) {
  for (const auto& [key, value] : changes) fields[key] = value;
  std::string text = "{";
  // A size of 1 means only "{" has been written, so the first field gets no leading comma.
  for (const auto& [key, value] : fields) text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
  return text + "}";
}

}  // namespace

std::string Document(const Fields& emitter, const Fields& globals, int textures) {
  const Fields used = {{"inUse", "1"},          {"center", "[0, 0, 0]"},         {"speed", "[1, 1, 1]"},
                       {"velocity", "[1, 1, 1]"}, {"color", "[0.5, 0.2, 0.8, 1]"}, {"radius", "5"},
                       {"theta", "628"},          {"theta_offset", "0"},           {"phy", "628"},
                       {"phy_offset", "0"},       {"life", "100"},                 {"textureIndex", "0"},
                       {"reserved", "[0, 0, 0]"}};
  Fields unused = used;
  // Every field of an unused slot is zero, with vectors and the colour kept at their array
  // lengths, so the slot still parses with the right shapes.
  for (auto& [key, value] : unused) value = key == "center" || key == "speed" || key == "velocity" ? "[0, 0, 0]"
                                                : key == "color"                                    ? "[0, 0, 0, 0]"
                                                : key == "reserved"                                 ? "[0, 0, 0]"
                                                                                                    : "0";
  std::string slots = Object(used, emitter);
  // Slots 1 to 31 make 32 slots in all, only slot 0 in use.
  for (int i = 1; i < 32; ++i) slots += ", " + Object(unused, {});
  std::string table;
  // With the default of 2 the table holds t0 and t1, so a textureIndex of 2 falls outside it.
  for (int i = 0; i < textures; ++i) {
    if (i > 0) table += ", ";
    table += "{\"file\": \"tex/t" + std::to_string(i) + ".png\", \"name\": \"t" + std::to_string(i) + ".png\"}";
  }
  const Fields defaults = {{"gravity", "[0, 0, 0]"}, {"ambient", "[0, 0, 0]"}, {"rotation", "[0, 0, 0]"},
                           {"add", "true"},          {"sub", "false"},         {"auto_rotation", "false"},
                           {"lighting", "false"}};
  return "{\"format\": \"glimmerloom-effect\", \"version\": 1, \"emitters\": {\"count\": 1, \"edit_index\": 0, "
         "\"slots\": [" + slots + "]}, \"globals\": " + Object(defaults, globals) + ", \"scene\": {\"dome\": {\"position\": [0, 0, 0], \"radius\": 200, \"divisions\": 10}, "
         "\"field\": {\"corner\": [-250, 0, 250], \"rows\": 50, \"columns\": 50, \"block_size\": 10}, "
         "\"wall\": {\"corner\": [-250, 250, 250], \"rows\": 50, \"columns\": 50, \"block_size\": 10}, "
         "\"clear_color\": [0.75, 0.75, 0.75, 0]}, \"textures\": [" + table + "]}";
}

glfx_effect* Load(glfx_context* ctx, const std::string& text) {
  glfx_effect* fx = nullptr;
  glfx_error err;
  const glfx_result r = glfx_effect_load_memory(ctx, text.data(), text.size(), nullptr, &fx, &err);
  // EXPECT rather than ASSERT: the test runs on, and fx stays nullptr unless the load set it.
  EXPECT_EQ(r, GLFX_OK) << err.message;
  return fx;
}

}  // namespace fixtures
