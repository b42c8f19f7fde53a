#pragma once

namespace journal {

// Registers the drawing activity's and the journal's components (and the book widget and share
// sheet panel they use) with the type registry.
void registerJournalTypes();

} // namespace journal
