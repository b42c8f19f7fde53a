#pragma once
// Scenes made from one template per scene kind and each travel's overrides, so the seven copies of
// a scene are never kept by hand.
//
// assets/scenes/kinds/<Kind>.kind.json is a scene document whose texts may hold places:
//   "{{key}}"            the whole text becomes the value (a number, a list, an object ...)
//   "... {{key}} ..."    the value (a text or a number) is put into the text
//   {"repeat": [0, 1, 2], "as": "k", "object": OBJECT}   in a list: one copy of OBJECT per value, "$k"
//                        in its texts replaced by the value first (so "{{step.$k.play}}" names the
//                        copy's own step)
//   "onlyIf": "{{key}}"  on an object: it is left out when the value is false; references to it
//                        and to what it holds become null
// Keys are dotted paths into the values ("step.3.play", "stepPositions.2"). The values are the
// travel's own, from the content tables the banks are built from (step and soundscape event names,
// titles, length durations, the bundle's picture folder, ...), then the "values" of the travel's
// assets/scenes/travel_<T>/<Scene>.overrides.json ({"kind": "<Kind>", "values": {...}}), which may
// not redefine the content tables' values. A place with no value is a mistake.

#include "sources.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

struct GeneratedScene {
    std::string name; // the overrides file's scene name
    std::string text; // the scene document
};

// The scenes generated for one travel, in name order. False with the error on a mistake.
bool generateTravelScenes(const Travel& travel, const std::filesystem::path& scenesDir,
                          std::vector<GeneratedScene>& out, std::string& error);

// The values the content tables give a travel's scenes (exposed for the builder's tests).
std::string travelSceneValuesText(const Travel& travel);

// Fills a kind's document with the values (both JSON texts); the result is a JSON text.
bool fillKind(const std::string& kindText, const std::string& valuesText, const std::string& sceneName,
              std::string& out, std::string& error);

} // namespace content_builder
