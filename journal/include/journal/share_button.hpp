#pragma once
// Shares a short recommendation of the application, with the journal's latest drawing of the step
// on screen when there is one, through the share sheet. One share at a time: a second tap while the
// sheet is up does nothing; closing the sheet finishes the share.

#include "engine/engine.hpp"
#include "journal/notebook.hpp"

#include <filesystem>
#include <string>

namespace journal {

inline constexpr const char* ShareText = "I love this mindfulness app. Try it!";

class ShareButton : public engine::Component {
public:
    std::string m_webPageAddress;        // given with the text when the settings name no web page
    engine::Handle<Notebook> m_notebook; // optional: the step of the page on screen

    void Share();
    void FinishedSharing(bool result);
    bool isSharing() const { return sharing_; }

    static void reflect(engine::TypeBuilder<ShareButton>& t) {
        t.field("m_webPageAddress", &ShareButton::m_webPageAddress)
            .field("m_notebook", &ShareButton::m_notebook)
            .operation("Share", &ShareButton::Share);
    }

private:
    engine::Routine StartShare();
    std::filesystem::path latestDrawing() const;
    bool sharing_ = false;
};

} // namespace journal
