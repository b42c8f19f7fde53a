/*
 * Registers the journal's component classes in the global type registry, together with the book
 * and share types that Notebook and ShareButton work with.
 */
#include "journal/journal_types.hpp"

#include "engine/reflection.hpp"
#include "journal/activity_image.hpp"
#include "journal/activity_scene.hpp"
#include "journal/journal_scenes.hpp"
#include "journal/notebook.hpp"
#include "journal/share_button.hpp"
#include "journal/travel_journal_button.hpp"
#include "journal/travel_journal_in_game_audio.hpp"
#include "services/book/book_widget.hpp"
#include "services/share/share_sheet.hpp"

namespace journal {

// Each string is the name a class is found under; it must stay as it is when the C++ class is
// renamed, or data that uses the old name no longer resolves.
void registerJournalTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<ActivityScene>("ActivityScene");
    types.add<ActivityImage>("ActivityImage");
    types.add<ActivityImageFiller>("ActivityImageFiller");
    types.add<TravelJournalInGameScene>("TravelJournalInGameScene");
    types.add<TravelJournalScene>("TravelJournalScene");
    types.add<DrawingsLibraryScene>("DrawingsLibraryScene");
    types.add<Notebook>("Notebook");
    types.add<TravelJournalInGameAudio>("TravelJournalInGameAudio");
    types.add<ShareButton>("ShareButton");
    types.add<TravelJournalButton>("TravelJournalButton");
    services::book::registerBookTypes();
    services::share::registerShareTypes();
}

} // namespace journal
