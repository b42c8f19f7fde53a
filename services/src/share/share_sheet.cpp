/*
 * Shows one share panel at a time and carries out its buttons: save the picture, copy the text,
 * open the folder, close. Show builds a canvas, instantiates the panel template under it and keeps
 * the content and the completion; the panel's handlers play a click and forward to the single
 * ShareSheet. The showing ends through Close or through the panel's destruction, and both lead to
 * complete, which runs the completion once. A showing number shared by sheet and panel tells a
 * current panel from an earlier one.
 */
#include "services/share/share_sheet.hpp"

#include "engine/application.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/render/display.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "services/sound.hpp"

#include <SDL.h>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace services::share {

namespace fs = std::filesystem;

namespace {

constexpr int kCanvasSortingOrder = 95; // above the scene's canvases and its fade

// A file address for the desktop: every byte outside the unreserved set and "/" escaped.
std::string fileAddress(const fs::path& folder) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Read as unsigned char because std::isalnum is undefined for negative values and the shift
    // below needs an index from 0 to 15.
    for (unsigned char c : folder.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: a space is 0x20, so the digits are 2 and 0 and the result
            // is "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool openWithDesktop(const fs::path& folder) {
    const auto* display = engine::Display::current();
    // Without a window nothing is opened; the folder is only logged and the call counts as a
    // success.
    if (!display || !display->hasWindow()) {
        engine::Log::info("Share sheet: open folder " + folder.string());
        return true;
    }
    if (SDL_OpenURL(fileAddress(folder).c_str()) != 0) {
        engine::Log::error(std::string("Share sheet: the folder could not be opened: ") + SDL_GetError());
        return false;
    }
    return true;
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs; empty when not there.
fs::path xdgPictures(const fs::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dirs = (config && *config ? fs::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key is 18 characters long and itself ends in a quote, so a line holding just the key
        // would pass the last test; the size test rejects it before the length below can wrap
        // round.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            // For "$HOME/Pictures" substr(5) leaves "/Pictures". relative_path drops the leading
            // slash, as joining an absolute path would replace home altogether.
            return home / fs::path(value.substr(5)).relative_path();
        }
        // Other values must be absolute; a relative or empty one is skipped and the search goes on
        // with the next line.
        if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return {};
}

} // namespace

void registerShareTypes() {
    engine::TypeRegistry::global().add<ShareSheetPanel>("ShareSheetPanel");
}

// ---- the panel's component ----------------------------------------------------------------

void ShareSheetPanel::click() {
    // An empty event name means a silent panel.
    if (!m_clickEvent.empty()) {
        Sound::postEvent(m_clickEvent, object());
    }
}

void ShareSheetPanel::OnSaveToPictures() {
    click();
    ShareSheet::Instance().SaveToPictures();
}

void ShareSheetPanel::OnCopy() {
    click();
    ShareSheet::Instance().Copy();
}

void ShareSheetPanel::OnOpenFolder() {
    click();
    ShareSheet::Instance().OpenFolder();
}

void ShareSheetPanel::OnClose() {
    // The click comes first because it is posted on the panel's object, which Close goes on to
    // destroy.
    click();
    ShareSheet::Instance().Close();
}

void ShareSheetPanel::onDestroy() {
    // Passes the number this panel was given, so that a late destruction of an old panel cannot
    // end a newer showing.
    ShareSheet::Instance().panelGone(showing_);
}

// ---- the sheet ----------------------------------------------------------------------------

ShareSheet& ShareSheet::Instance() {
    static ShareSheet instance;
    return instance;
}

// Returns false when a sheet is already up, no application is running or the template lacks its
// component. In those cases the completion is never called, and the state of an earlier showing is
// left alone.
bool ShareSheet::Show(ShareContent content, std::function<void()> completion) {
    if (isShowing()) {
        return false;
    }
    auto* app = engine::Application::current();
    if (!app) {
        return false;
    }
    registerShareTypes();
    auto& world = app->world();
    auto& canvasObject = world.createObject("ShareSheetCanvas");
    canvasObject.rect().isRect = true;
    canvasObject.addComponent<engine::Canvas>().sortingOrder = kCanvasSortingOrder;
    auto* root = app->scenes().instantiate(std::string(ShareSheetTemplateName), &canvasObject);
    auto* component = root ? root->getComponent<ShareSheetPanel>() : nullptr;
    if (!component) {
        engine::Log::error("Share sheet: the template \"" + std::string(ShareSheetTemplateName) +
                           "\" has no ShareSheetPanel");
        // The canvas was created before the template could be checked, so it has to be removed
        // again here.
        world.destroy(canvasObject);
        return false;
    }
    content_ = std::move(content);
    std::error_code ec;
    // A path that is not a regular file counts as no picture: the save and folder buttons are
    // hidden, and SaveToPictures and OpenFolder refuse.
    if (!content_.picture.empty() && !fs::is_regular_file(content_.picture, ec)) {
        content_.picture.clear();
    }
    const bool picture = !content_.picture.empty();
    for (const auto* button : {&component->m_saveButton, &component->m_folderButton}) {
        if (auto* object = button->get()) {
            object->setActive(picture);
        }
    }
    completion_ = std::move(completion);
    component->showing_ = ++showing_;
    // Set before setStatus, which finds the panel through canvas_ and would otherwise do nothing.
    canvas_ = engine::Handle<engine::SceneObject>(canvasObject);
    lastSaved_.clear();
    setStatus("");
    engine::Log::info("Share sheet shown");
    return true;
}

bool ShareSheet::isShowing() const {
    // A canvas that exists but was deactivated counts as not showing, which is why Close
    // deactivates it before destroying it.
    return canvas_ && canvas_->activeSelf();
}

engine::SceneObject* ShareSheet::panel() const {
    if (!isShowing()) {
        return nullptr;
    }
    const auto children = canvas_->children();
    // The template's root is the first child of the canvas that Show created.
    return children.empty() ? nullptr : children.front();
}

std::string ShareSheet::sharedText() const {
    if (content_.address.empty()) {
        return content_.text;
    }
    // The separating space appears only when both parts are present.
    return content_.text.empty() ? content_.address : content_.text + " " + content_.address;
}

fs::path ShareSheet::picturesFolder() const {
    if (!picturesOverride_.empty()) {
        return picturesOverride_;
    }
    const char* home = std::getenv("HOME");
    // Without a usable HOME, the persistent data folder takes the place of the home folder.
    const fs::path homeFolder = home && *home ? fs::path(home) : engine::Platform::persistentDataPath();
    fs::path folder = xdgPictures(homeFolder);
    return folder.empty() ? homeFolder / "Pictures" : folder;
}

// Tries "stem.png", then "stem 2.png", "stem 3.png" and so on until a name is free. If the check
// itself fails, exists yields false and the name is returned, leaving the copy to report the
// trouble.
fs::path ShareSheet::uniqueName(const fs::path& folder, std::string_view stem) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string name = std::string(stem) + (n == 1 ? "" : " " + std::to_string(n)) + ".png";
        if (!fs::exists(folder / name, ec)) {
            return folder / name;
        }
    }
}

bool ShareSheet::SaveToPictures() {
    if (!isShowing() || content_.picture.empty()) {
        return false;
    }
    const fs::path folder = picturesFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path target = uniqueName(folder, "Ulo drawing");
    // ec still holds the result of creating the folder, so a failure there skips the copy and
    // supplies the logged reason. copy_options::none makes the copy fail rather than overwrite a
    // file that took the name in the meantime.
    if (ec || !fs::copy_file(content_.picture, target, fs::copy_options::none, ec) || ec) {
        engine::Log::error("Share sheet: the picture could not be saved in " + folder.string() + " (" +
                           (ec ? ec.message() : std::string("copy failed")) + ")");
        setStatus("The picture could not be saved there.");
        return false;
    }
    lastSaved_ = target;
    engine::Log::info("Share sheet: saved " + target.string());
    setStatus("Saved in your Pictures as \"" + target.filename().string() + "\".");
    return true;
}

void ShareSheet::Copy() {
    if (!isShowing()) {
        return;
    }
    // Only the text and address go to the clipboard, never the picture.
    engine::Platform::setClipboardText(sharedText());
    setStatus("Copied. Paste it wherever you like.");
}

bool ShareSheet::OpenFolder() {
    if (!isShowing() || content_.picture.empty()) {
        return false;
    }
    // After a save this is the folder of the saved copy, before that the folder of the original
    // picture. Show clears lastSaved_, so an earlier share has no influence.
    const fs::path folder = lastSaved_.empty() ? content_.picture.parent_path() : lastSaved_.parent_path();
    const bool opened = opener_ ? opener_(folder) : openWithDesktop(folder);
    if (!opened) {
        setStatus("The folder could not be opened.");
    }
    return opened;
}

void ShareSheet::Close() {
    if (auto* canvas = canvas_.get()) {
        canvas->setActive(false);
        canvas->world().destroy(*canvas);
    }
    // Cleared before the completion runs, so that the completion can call Show without being
    // refused.
    canvas_.reset();
    complete();
}

void ShareSheet::panelGone(std::uint64_t showing) {
    // Does nothing once the completion has been taken, so a panel destroyed as a result of Close
    // does not report the end a second time.
    if (showing == showing_ && completion_) {
        canvas_.reset();
        complete();
    }
}

void ShareSheet::complete() {
    // Moved out before the call, because the completion may show a new sheet and store its own
    // completion in the same member.
    auto done = std::move(completion_);
    completion_ = {};
    if (done) {
        done();
    }
}

// Does nothing when the sheet, its component, the status object or its Text is absent, so callers
// need not check.
void ShareSheet::setStatus(const std::string& text) {
    auto* root = panel();
    auto* component = root ? root->getComponent<ShareSheetPanel>() : nullptr;
    auto* status =
        component && component->m_status ? component->m_status->getComponent<engine::Text>() : nullptr;
    if (status) {
        status->setText(text);
    }
}

} // namespace services::share
