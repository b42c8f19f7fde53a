#pragma once
// The share sheet, desktop form: a calm panel over the scene offering "Save to Pictures" (a copy of
// the picture in the desktop's pictures folder, under a name of its own), "Copy" (the text and
// address to the clipboard; SDL's clipboard holds text only) and "Open folder" (the folder that
// holds the picture, opened with the desktop's file manager). Closing the panel, by its close
// button or a tap on the veil, completes the share; the completion runs once, on the main thread,
// also when the panel goes with its scene.
//
//   ShareSheet::Instance().Show({text, address, picturePath}, [] { /* share finished */ });

#include "engine/engine.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace services::share {

inline constexpr std::string_view ShareSheetTemplateName = "ShareSheet";

struct ShareContent {
    std::string text;
    std::string address;           // a web address, added after the text
    std::filesystem::path picture; // empty: nothing to save
};

class ShareSheet {
public:
    static ShareSheet& Instance();

    // False (and the completion dropped) when a sheet is already up or cannot be shown.
    bool Show(ShareContent content, std::function<void()> completion);
    bool isShowing() const;
    engine::SceneObject* panel() const;

    // The panel's actions; each says in the panel's status line what happened.
    bool SaveToPictures();
    void Copy();
    bool OpenFolder();
    void Close();

    // The product's web page (the deployment settings'), shared with a text whose caller names none.
    void setProductAddress(std::string address) { productAddress_ = std::move(address); }
    const std::string& productAddress() const { return productAddress_; }

    // The text the clipboard gets.
    std::string sharedText() const;
    // Where "Save to Pictures" writes: the XDG pictures folder (user-dirs.dirs), else ~/Pictures.
    std::filesystem::path picturesFolder() const;
    // A name in the folder that no file has yet: "<stem>.png", "<stem> 2.png", ...
    static std::filesystem::path uniqueName(const std::filesystem::path& folder, std::string_view stem);

    // Tests and headless runs.
    void setPicturesFolder(std::filesystem::path folder) { picturesOverride_ = std::move(folder); }
    void setFolderOpener(std::function<bool(const std::filesystem::path&)> opener) {
        opener_ = std::move(opener);
    }
    std::filesystem::path lastSaved() const { return lastSaved_; }

private:
    friend class ShareSheetPanel;
    ShareSheet() = default;
    void panelGone(std::uint64_t showing);
    void setStatus(const std::string& text);
    void complete();

    ShareContent content_;
    std::function<void()> completion_;
    engine::Handle<engine::SceneObject> canvas_;
    std::uint64_t showing_ = 0;
    std::filesystem::path picturesOverride_;
    std::filesystem::path lastSaved_;
    std::function<bool(const std::filesystem::path&)> opener_;
    std::string productAddress_;
};

// On the panel's root; its buttons call these.
class ShareSheetPanel : public engine::Component {
public:
    std::string m_clickEvent;
    engine::Handle<engine::SceneObject> m_saveButton;   // hidden when there is no picture
    engine::Handle<engine::SceneObject> m_folderButton; // hidden when there is no picture
    engine::Handle<engine::SceneObject> m_status;       // a Text

    void OnSaveToPictures();
    void OnCopy();
    void OnOpenFolder();
    void OnClose();

    static void reflect(engine::TypeBuilder<ShareSheetPanel>& t) {
        t.field("m_clickEvent", &ShareSheetPanel::m_clickEvent)
            .field("m_saveButton", &ShareSheetPanel::m_saveButton)
            .field("m_folderButton", &ShareSheetPanel::m_folderButton)
            .field("m_status", &ShareSheetPanel::m_status)
            .operation("OnSaveToPictures", &ShareSheetPanel::OnSaveToPictures)
            .operation("OnCopy", &ShareSheetPanel::OnCopy)
            .operation("OnOpenFolder", &ShareSheetPanel::OnOpenFolder)
            .operation("OnClose", &ShareSheetPanel::OnClose);
    }

protected:
    void onDestroy() override;

private:
    friend class ShareSheet;
    void click();
    std::uint64_t showing_ = 0;
};

void registerShareTypes();

} // namespace services::share
