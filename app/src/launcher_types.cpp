/*
 * Gathers the type registration of every part of the launcher behind one call, so that whoever
 * boots its scenes need not know the separate lists.
 */
#include "launcher_types.hpp"

#include "content/panels/panels_types.hpp"
#include "debug/debug_types.hpp"
#include "engine/ui/presentation_types.hpp"
#include "gallery/gallery.hpp"
#include "journal/journal_types.hpp"
#include "map/map_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "shell/home_types.hpp"
#include "timer/timer_types.hpp"

namespace app {

void registerLauncherTypes() {
    // The language runs a local static's initializer once, on the first call, and makes other
    // threads wait for it; later calls pass straight through. A new group of types belongs inside
    // this lambda.
    static const bool registered = [] {
        engine::registerPresentationTypes();
        app::gallery::registerGalleryTypes();
        shell::registerHomeTypes();
        content::panels::registerContentPanelsTypes();
        map::registerMapTypes();
        mechanisms::registerMechanismsTypes();
        meditation::registerMeditationTypes();
        journal::registerJournalTypes();
        timer::registerTimerTypes();
        services::rating::registerRatingTypes();
        debug::registerDebugTypes();
        return true;
    }();
    (void)registered;
}

} // namespace app
