#pragma once
// The first scene's file and the templates it names, read and parsed on a worker thread while the
// application starts (types, window, sound, settings). A scene or template document parsed later
// takes the document parsed ahead only when its text is, byte for byte, the text parsed then; any
// other text, or a file changed since, is parsed as usual. What nobody took is dropped once the
// first scene is built.
//
//   engine::readSceneAhead(contentFolder, "MainScene");   // before the application is made

#include "engine/reflection.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Reads contentFolder/scenes/<scene>.scene.json and, through contentFolder/templates, every
// template it names (those too); a missing or broken file is left to the load, which says why.
void readSceneAhead(const std::filesystem::path& contentFolder, const std::string& scene);

namespace detail {
// The document parsed ahead from exactly this text, taken once (waits for the worker); nullopt
// when there is none.
std::optional<Json> takeSceneAhead(std::string_view text);
// The document parsed ahead from this text, or else parsed now (parseSceneDocument).
std::optional<Json> parseOrTakeAhead(std::string_view text, std::string& error);
void dropSceneAhead();
} // namespace detail

} // namespace engine
