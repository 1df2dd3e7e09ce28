// Small effects for the runtime's own tests, built as documents in memory.
#pragma once

#include <map>
#include <string>

#include <glimmerloom/glfx.h>

namespace fixtures {

// Field values of one emitter slot in a document, by key ("life": "30").
using Fields = std::map<std::string, std::string>;

// An effect document with the editor's default emitter in slot 0 (its fields
// changed by `emitter`), the default globals (changed by `globals`: "add",
// "gravity", ...) and `textures` entries "tex/tN.png" named "tN.png".
std::string Document(const Fields& emitter = {}, const Fields& globals = {}, int textures = 2);

// Loads `text` as an effect; fails the test when it cannot.
glfx_effect* Load(glfx_context* ctx, const std::string& text);

}  // namespace fixtures
