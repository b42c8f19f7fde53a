#pragma once
// Calls into the download and error panels of a map by their registered names, so the map needs
// only the panels' scene objects (the panels live in the content layer's templates).

#include "engine/engine.hpp"

#include <string_view>

namespace map::detail {

inline constexpr std::string_view DownloadPanelType = "DownloadTravelPackagePanel";
inline constexpr std::string_view ErrorPanelType = "ErrorManagementPanel";

// The first component of that registered type on the object or below it; null when none.
engine::Component* FindComponentNamed(engine::SceneObject* object, std::string_view typeName);
// Runs a registered operation; false when the object, the component or the operation is missing.
bool CallOperation(engine::SceneObject* object, std::string_view typeName, std::string_view operation,
                   const engine::Value& argument = {});
// Sets a registered bool field; false when missing.
bool SetBoolField(engine::SceneObject* object, std::string_view typeName, std::string_view field, bool value);

} // namespace map::detail
