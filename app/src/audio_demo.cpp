#include "audio_demo.hpp"

#include "services/sound.hpp"

#include <cstdio>
#include <demo_content.hpp>

namespace app {

bool prepareAudioDemo(const std::filesystem::path& folder) {
    std::string error;
    if (!audio_demo::writeDemoContent(folder, error)) {
        engine::Log::error("The audio demo could not be built: " + error);
        return false;
    }
    services::Sound::addBasePath(folder);
    return services::Sound::loadFilePackage(audio_demo::kDemoPackage) &&
           services::Sound::loadBank(audio_demo::kDemoBank);
}

void AudioDemo::start() {
    services::Sound::setSwitch("Switch_Temps_Meditation", "duree_06min", object());
    services::Sound::postEvent("Play_Demo_Meditation", object(),
                               audio::kCallbackEndOfEvent | audio::kCallbackMarker,
                               [this](const audio::CallbackInfo& info) {
                                   char line[128];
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
