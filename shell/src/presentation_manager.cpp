/*
 * Holds the one shared PresentationManager, built on the first Instance call.
 */
#include "shell/presentation_manager.hpp"

namespace shell {

PresentationManager& PresentationManager::Instance() {
    static PresentationManager instance;
    return instance;
}

} // namespace shell
