/*
 * Checks that the demo package is on disk, loads it with its sound bank, then plays one piece and
 * logs what happens to it. prepareAudioDemo has to return true before an AudioDemo starts, because
 * start posts its event at once and checks nothing. Markers and the end of the event come back
 * through one callback, which can itself stop the piece.
 */
#include "audio_demo.hpp"

#include "services/sound.hpp"

#include <cstdio>
#include <system_error>

namespace app {

namespace {

// Written by the audio demo kit (tools/audio_demo) when the content is built.
constexpr const char* kDemoPackage = "ULO_AUDIO_DEMO.pck";
constexpr const char* kDemoBank = "SoundBank_Audio_Demo.bnk";

} // namespace

bool prepareAudioDemo(const std::filesystem::path& folder) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    if (!std::filesystem::is_regular_file(folder / kDemoPackage, ec)) {
        engine::Log::error("The audio demo package " + (folder / kDemoPackage).string() +
                           " is missing; it is made when the content is built");
        return false;
    }
    services::Sound::addBasePath(folder);
    // Both names are bare file names, so the folder is added first; a failed package load skips
    // the bank.
    return services::Sound::loadFilePackage(kDemoPackage) && services::Sound::loadBank(kDemoBank);
}

void AudioDemo::start() {
    services::Sound::setSwitch("Switch_Temps_Meditation", "duree_06min", object());
    services::Sound::postEvent("Play_Demo_Meditation", object(),
                               audio::kCallbackEndOfEvent | audio::kCallbackMarker,
                               [this](const audio::CallbackInfo& info) {
                                   char line[128];
                                   // Only two kinds of callback are asked for, so whatever is not
                                   // a marker is taken as the end, logged once through ended_.
                                   if (info.kind == audio::CallbackKind::Marker) {
                                       std::snprintf(line, sizeof line, "Audio demo marker %s at %.2f s",
                                                     info.label.c_str(), engine::Time::time());
                                       engine::Log::info(line);
                                       if (info.label == "Meditation_End") {
                                           services::Sound::postEvent("Stop_Demo_Meditation", object());
                                       }
                                   } else if (!ended_) {
                                       ended_ = true;
                                       engine::Log::info("Audio demo ended");
                                   }
                               });
}

} // namespace app
