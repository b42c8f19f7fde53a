/*
 * Runs a drawing scene from its fade-in to the stored picture and the change to the journal. A
 * validation asks the display for this frame's pixels, while the idle quit renders the tray again
 * at once; both then meet in submit, which hands a copy of the pixels to the worker. The worker's
 * result comes back through onStored, which records the path and may open the journal. The flags
 * storing_ and stored_ allow one drawing in flight and one success per scene, and failed reopens
 * the way for another try. The worker delivers results only when update or a finish call lets it.
 */
#include "journal/activity_scene.hpp"

#include "core/game_manager.hpp"
#include "engine/application.hpp"
#include "engine/platform.hpp"
#include "engine/render/display.hpp"
#include "engine/render/mesh.hpp"
#include "journal/drawing_paths.hpp"
#include "services/sound.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace journal {

namespace fs = std::filesystem;

namespace {

// The frame's inner rim lies over the tray's edge on screen; a picture read from the screen gets
// that band filled with the sand just inside it, mirrored, so the kept drawing is sand only and
// keeps the tray's size.
void coverFrameRim(std::vector<std::uint8_t>& rgba, int w, int h) {
    // The band is 2.5 percent of the shorter side: an 800 by 400 picture gives 10 pixels. A side
    // under 20 pixels rounds to zero and the picture stays as it is.
    const int band = static_cast<int>(std::lround(std::min(w, h) * 0.025));
    if (band <= 0 || w <= 4 * band || h <= 4 * band) {
        return;
    }
    // Pixels are four bytes each, stored row by row, so (x, y) begins at byte 4 * (y * w + x).
    auto copy = [&](int x, int y, int fromX, int fromY) {
        const auto to = static_cast<std::size_t>(4 * (y * w + x));
        const auto from = static_cast<std::size_t>(4 * (fromY * w + fromX));
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                    rgba.begin() + static_cast<std::ptrdiff_t>(to));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < band; ++x) {
            // The mirror line is the inner edge of the band. With a band of 10 and a width of 800,
            // column 0 takes column 19 and column 9 takes column 10; on the right, column 799
            // takes column 780 and column 790 takes column 789.
            copy(x, y, 2 * band - 1 - x, y);
            copy(w - 1 - x, y, w - 2 * band + x, y);
        }
    }
    // The rows span the full width and follow the side columns, so the corners end up as sand too:
    // with a band of 10, pixel (0, 0) takes (0, 19), which was itself filled from (19, 19).
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < w; ++x) {
            copy(x, y, x, 2 * band - 1 - y);
            copy(x, h - 1 - y, x, h - 2 * band + y);
        }
    }
}

core::GameManager& game() {
    return core::GameManager::Instance();
}

constexpr const char* kStoreFailedText = "Your drawing could not be kept. Please try again.";

} // namespace

void ActivityScene::reflect(engine::TypeBuilder<ActivityScene>& t) {
    reflectBaseScene(t);
    t.field("googleAnalytics", &ActivityScene::googleAnalytics)
        .field("m_fadeoutscreen", &ActivityScene::m_fadeoutscreen)
        .field("m_targetCamera", &ActivityScene::m_targetCamera)
        .field("m_objectToShot", &ActivityScene::m_objectToShot)
        .field("m_firstTimeTutoVoicePlayEvent", &ActivityScene::m_firstTimeTutoVoicePlayEvent)
        .field("m_firstTimeTutoVoiceStopEvent", &ActivityScene::m_firstTimeTutoVoiceStopEvent)
        .field("m_ambiancePlayEvent", &ActivityScene::m_ambiancePlayEvent)
        .field("m_ambianceStopEvent", &ActivityScene::m_ambianceStopEvent)
        .field("m_validationBtn", &ActivityScene::m_validationBtn)
        .field("m_messageText", &ActivityScene::m_messageText)
        .operation("OnValidationBtn", &ActivityScene::OnValidationBtn)
        .operation("OnLoadTravelJournalInGameSceneRequest",
                   &ActivityScene::OnLoadTravelJournalInGameSceneRequest)
        .operation("HideFadePanel", &ActivityScene::HideFadePanel);
}

void ActivityScene::awake() {
    if (m_canvas) {
        SetupDarkScreen();
    }
    game().init();
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
    // A worker handed over before this point is kept, so setCaptureWorker works both before and
    // after awake.
    if (!worker_) {
        worker_ = std::make_unique<services::capture::PngCaptureWorker>();
    }
    if (m_messageText) {
        m_messageText->setText("");
    }
}

// The old worker is finished before it is replaced, so a drawing it still holds is not dropped
// with it.
void ActivityScene::setCaptureWorker(std::unique_ptr<services::capture::PngCaptureWorker> worker) {
    if (worker_) {
        worker_->finish();
    }
    worker_ = std::move(worker);
}

void ActivityScene::start() {
    if (googleAnalytics) {
        googleAnalytics->LogScreen("Activity Scene");
    }
    game().setNeverSleep();
    if (m_fadeoutscreen) {
        // The fade outlives this call, so its callback holds a handle and checks it instead of
        // relying on the scene still being there.
        const engine::Handle<ActivityScene> self(this);
        fade_ = shell::FadeIn(*m_fadeoutscreen, -1, [self] {
            if (self) {
                self->HideFadePanel();
            }
        });
    }
    const int travel = game().m_currentSelectedTravel;
    services::Sound::setSwitch("Switch_Voyage", travel == 5 ? "Voyage_06" : "Voyage_01", object());
    // The count covers the step index over all travels, so playing the same step in a second
    // travel does not bring the tutorial back. The flag is set as soon as the voice is posted,
    // which keeps a later visit quiet even while the count is still 1.
    if (game().GetTravelStepPlayCountForAllTravels(game().m_currentSelectedStep) == 1 &&
        !game().m_isDrawingAdvicePlayed()) {
        services::Sound::postEvent(m_firstTimeTutoVoicePlayEvent, object());
        game().set_m_isDrawingAdvicePlayed(true);
    }
    services::Sound::postEvent(m_ambiancePlayEvent, object());
}

void ActivityScene::update() {
    if (worker_) {
        // On the virtual clock a frame lasts no real time, so the clock would run on past a drawing
        // still being encoded: there the next frame waits for it, and every run is the same.
        const auto* app = engine::Application::current();
        if (app && app->framesWaitForWorkers() && worker_->pending() > 0) {
            worker_->finish();
        } else {
            worker_->deliver();
        }
    }
    // The idle rule quits the application at its limit: the drawing in progress is kept first.
    if (!stored_ && !storing_ && m_darkScreenTimer + engine::Time::deltaTime() > ActivityQuitSeconds) {
        // This check comes before Update_ActivityScene, so the frame's own time is added to the
        // timer to catch the limit in the frame that crosses it. Passing false captures at once
        // and opens no journal. Finishing the worker waits for the write and runs onStored before
        // the idle rule gets its turn.
        if (auto* sand = tray(); sand && sand->hasDrawing() && storeDrawing(false)) {
            worker_->finish();
        }
    }
    Update_ActivityScene();
}

void ActivityScene::onDestroy() {
    // Set before the worker is finished, because finishing can run onStored, which would otherwise
    // start a fade towards the journal from a scene that is going away.
    leaving_ = true;
    if (worker_) {
        worker_->finish(); // a drawing on its way to the disk is whole (and recorded) before we go
    }
    services::Sound::postEvent(m_firstTimeTutoVoiceStopEvent, object());
    services::Sound::postEvent(m_ambianceStopEvent, object());
}

mechanisms::SandDrawingEffect* ActivityScene::tray() const {
    return m_objectToShot ? m_objectToShot->getComponent<mechanisms::SandDrawingEffect>() : nullptr;
}

// Without a camera the world x and y are passed through as if they were pixels.
engine::Vec2 ActivityScene::WorldToGUIPoint(engine::Vec3 world) const {
    if (!m_targetCamera) {
        return {world.x, world.y};
    }
    const engine::Vec3 p = m_targetCamera->worldToScreenPoint(world);
    return {p.x, p.y};
}

// Gives the upright rectangle that encloses the projected bounds, or an empty one when there is no
// mesh renderer or it has no bounds. All eight corners are projected, since a tilted view can make
// any of them the outermost.
ScreenRect ActivityScene::GUIRectWithObject(engine::SceneObject& go) const {
    auto* renderer = go.getComponent<engine::MeshRenderer>();
    engine::Vec3 c{}, e{};
    if (!renderer || !renderer->worldBounds(c, e)) {
        return {};
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks a side of the centre on one axis: corner 5, binary
        // 101, is +x, -y, +z.
        const engine::Vec3 p{c.x + ((corner & 1) ? e.x : -e.x), c.y + ((corner & 2) ? e.y : -e.y),
                             c.z + ((corner & 4) ? e.z : -e.z)};
        const engine::Vec2 s = WorldToGUIPoint(p);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Empty when the camera, the tray or a positive size is lacking, so callers need to test the width
// alone.
engine::RectI ActivityScene::captureRect() const {
    if (!m_targetCamera || !m_objectToShot) {
        return {};
    }
    const ScreenRect r = GUIRectWithObject(*m_objectToShot);
    const int width = static_cast<int>(r.width);
    const int height = static_cast<int>(r.height);
    const int screenH = m_targetCamera->pixelHeight();
    if (width <= 0 || height <= 0 || m_targetCamera->pixelWidth() <= 0 || screenH <= 0) {
        return {};
    }
    // The rectangle is from the bottom left; the renderer reads from the top left.
    return {static_cast<int>(r.x), screenH - static_cast<int>(r.y) - height, width, height};
}

// Renders the tray's layer into an offscreen target and reads it back before returning, so no
// later frame is needed. The camera's mask and the renderer's target are put back before it
// returns, whether or not the read worked.
engine::TexturePtr ActivityScene::GetSnapShot() {
    auto* display = engine::Display::current();
    const engine::RectI from = captureRect();
    // A width above zero also proves that the camera and the tray exist, which the lines below
    // rely on.
    if (!display || from.w <= 0) {
        return nullptr;
    }
    const int width = from.w, height = from.h;
    const int screenW = m_targetCamera->pixelWidth();
    const int screenH = m_targetCamera->pixelHeight();
    auto picture = engine::Texture::create(width, height);
    // The target has the full screen size, not the tray's, so the rectangle worked out in screen
    // pixels fits it unchanged.
    auto target = engine::Texture::createRenderTarget(screenW, screenH);
    auto& renderer = display->renderer();
    engine::Texture* previous = renderer.target();
    // Only the drawing surface's layer: what lies around it is outside the rectangle anyway.
    const std::uint32_t mask = m_targetCamera->cullingMask;
    if (auto* surface = m_objectToShot->getComponent<engine::MeshRenderer>()) {
        // One bit per layer: layer 3 gives the mask 8. The & 31 keeps the shift inside the 32-bit
        // mask.
        m_targetCamera->cullingMask = 1u << (surface->layer & 31);
    }
    m_targetCamera->targetTexture = target;
    renderer.setTarget(target.get());
    m_targetCamera->render();
    m_targetCamera->cullingMask = mask;
    // The read has to come before the previous target is restored, while the offscreen picture is
    // still the current one.
    const bool read = renderer.readPixels(from, *picture);
    renderer.setTarget(previous);
    m_targetCamera->targetTexture = nullptr;
    return read ? picture : nullptr;
}

void ActivityScene::OnValidationBtn() {
    // A failed attempt clears storing_ and can be repeated; after a success stored_ stays set, so
    // further presses do nothing.
    if (storing_ || stored_) {
        return;
    }
    storeDrawing(true);
}

// A true result means the work has begun, not that the file exists; success is known only in
// onStored. The step's folder is made first, so a folder that cannot be made ends the attempt
// before any picture is taken.
bool ActivityScene::storeDrawing(bool thenOpenJournal) {
    const int travel = game().m_currentSelectedTravel;
    const int step = game().m_currentSelectedStep;
    const fs::path data = engine::Platform::persistentDataPath();
    engine::Log::info(data.string());
    engine::Log::info("ActivityScreenshotsRoot : " + (data / ActivityScreenshotsRoot).string());
    engine::Log::info("currentTravelRoot : " + (data / travelFolder(travel)).string());
    engine::Log::info("currentTravelDirectory : " + (data / travelFolder(travel)).string());
    engine::Log::info("currentTravelStepDirectory : " + (data / travelStepFolder(travel, step)).string());
    std::error_code ec;
    // The error_code form reports a failure instead of throwing, and a folder that already exists
    // is no error.
    fs::create_directories(data / travelStepFolder(travel, step), ec);
    if (ec) {
        failed("the folder " + (data / travelStepFolder(travel, step)).string() + " cannot be made (" +
               ec.message() + ")");
        return false;
    }
    // Slot and travel are fixed here and carried through the callbacks, so the path recorded later
    // is the one the file was written to.
    const int slot = game().getCurrentTravelStepActivityImageId(travel);
    const std::string relative = drawingRelativePath(travel, step, slot).string();
    engine::Log::info("travelStpActivityImageStep : " + relative);
    auto* display = engine::Display::current();
    const engine::RectI from = captureRect();
    // The frame can serve only when the camera draws to the screen, hence the targetTexture test.
    // In the other cases the picture comes from GetSnapShot below.
    if (thenOpenJournal && display && from.w > 0 && !m_targetCamera->targetTexture) {
        // What the camera draws on screen this frame, read before the interface covers it.
        const engine::Handle<ActivityScene> self(this);
        display->requestWorldReadback(from, [self, relative, travel](engine::TexturePtr picture) {
            if (self) {
                self->submit(picture, relative, travel, true, true);
            }
        });
        // The worker has no job until the picture arrives, so the flag is raised here to block a
        // second press in between. If the picture comes back null, submit calls failed, which
        // lowers it again.
        storing_ = true;
        setValidationEnabled(false);
        return true;
    }
    if (!submit(GetSnapShot(), relative, travel, thenOpenJournal)) {
        return false;
    }
    setValidationEnabled(false);
    return true;
}

// The pixels are copied into the job, so the worker does not depend on the snapshot texture
// staying alive. Each refusal goes through failed, so callers only have to pass the false on.
bool ActivityScene::submit(const engine::TexturePtr& snapshot, const std::string& relative, int travel,
                           bool thenOpenJournal, bool fromScreen) {
    if (!snapshot) {
        failed("the drawing could not be captured");
        return false;
    }
    services::capture::CaptureJob job;
    job.width = snapshot->width();
    job.height = snapshot->height();
    job.rgba.assign(snapshot->pixels().begin(), snapshot->pixels().end());
    // Only a picture read from the screen can have the frame over its edge; GetSnapShot draws the
    // tray's layer alone.
    if (fromScreen) {
        coverFrameRim(job.rgba, job.width, job.height);
    }
    job.path = engine::Platform::persistentDataPath() / relative;
    const engine::Handle<ActivityScene> self(this);
    const bool queued = worker_->submit(std::move(job), [self, relative, travel, thenOpenJournal](
                                                            const services::capture::CaptureResult& result) {
        if (self) {
            self->onStored(result, relative, travel, thenOpenJournal);
        }
    });
    if (!queued) {
        failed("the previous drawing is still being written");
        return false;
    }
    storing_ = true;
    return true;
}

// storing_ is cleared on both outcomes. On success the path is added before the travel data is
// saved, so the save includes it, and the validation control stays disabled because stored_ now
// rules out another drawing.
void ActivityScene::onStored(const services::capture::CaptureResult& result, const std::string& relative,
                             int travel, bool thenOpenJournal) {
    storing_ = false;
    if (!result.ok) {
        failed(result.error);
        return;
    }
    // Recorded only now that the file is whole.
    game().addCurrentTravelStepActivityImage(travel, relative);
    game().SaveTravelData();
    stored_ = true;
    if (thenOpenJournal && !leaving_) {
        OnLoadTravelJournalInGameSceneRequest();
    }
}

// Common end of every failed attempt, whether it stopped before the worker or inside it. The text
// is set last and stays until the next attempt disables the control.
void ActivityScene::failed(const std::string& why) {
    engine::Log::error("Drawing not stored: " + why + "; nothing was recorded and it can be tried again");
    storing_ = false;
    setValidationEnabled(true);
    if (m_messageText) {
        m_messageText->setText(kStoreFailedText);
    }
}

// Disabling also wipes the message, so an old failure text does not stand beside a new attempt;
// enabling leaves the text alone.
void ActivityScene::setValidationEnabled(bool enabled) {
    if (auto* object = m_validationBtn.get()) {
        if (auto* button = object->getComponent<engine::Button>()) {
            button->interactable = enabled;
        }
    }
    if (enabled) {
        return;
    }
    if (m_messageText) {
        m_messageText->setText("");
    }
}

void ActivityScene::OnLoadTravelJournalInGameSceneRequest() {
    if (!m_fadeoutscreen) {
        LoadTravelJournalInGameScene();
        return;
    }
    // The fade-in from start may still be running on the same image, so it is stopped before the
    // fade-out takes over.
    fade_.kill();
    // The callback calls a static method and captures nothing, so it does not need this scene to
    // be alive.
    fade_ = shell::FadeOutThen(*m_fadeoutscreen, [] { LoadTravelJournalInGameScene(); });
}

void ActivityScene::LoadTravelJournalInGameScene() {
    shell::ScreenManager::Instance().LoadTravelJournalInGameScene();
}

// Called when the fade-in ends; the whole object is switched off, not just made transparent.
void ActivityScene::HideFadePanel() {
    if (m_fadeoutscreen) {
        m_fadeoutscreen->object().setActive(false);
    }
}

} // namespace journal
