/*
 * Builds the demo's sound package from nothing but code: a bank that describes sounds, timelines
 * and events, and the synthesised Ogg files that the bank refers to. demoBank assembles the
 * description, and writeDemoContent renders the tones, encodes them and writes everything as one
 * package. Bank and media are linked only by name, so a file name in a sound entry has to match
 * the one added under media/. The event names, switch values and markers are also used by main.cpp
 * and must change together with it.
 */
#include "demo_content.hpp"

#include "audio/content_writer.hpp"
#include "tone_encoder.hpp"

#include <system_error>

namespace audio_demo {

using namespace audio;

namespace {

BankWriter demoBank() {
    using Clip = BankWriter::Clip;
    using Marker = BankWriter::Marker;
    BankWriter bank;
    // Input and output are equal at both points, so the parameter is itself the bus volume in dB:
    // -96 gives -96 and 6 gives 6.
    const std::vector<std::pair<double, double>> volumeCurve = {{-96.0, -96.0}, {6.0, 6.0}};
    bank.parameter("Game_Parameter_Volume_Bus_Music", -96, 6, 0)
        .parameter("Game_Parameter_Volume_Bus_Ambiance", -96, 6, 0)
        .parameter("Game_Parameter_Volume_Bus_Voice", -96, 6, 0)
        .parameter("Game_Parameter_Meditation_Current_Time", 0, 36000, 0)
        .busVolume("music", "Game_Parameter_Volume_Bus_Music", volumeCurve)
        .busVolume("ambience", "Game_Parameter_Volume_Bus_Ambiance", volumeCurve)
        .busVolume("voice", "Game_Parameter_Volume_Bus_Voice", volumeCurve)
        .switchGroup("Switch_Temps_Meditation", {"duree_06min", "duree_10min"})
        .sound("Drone", "demo_drone.ogg", "music", true, kDroneVolumeDb)
        .sound("Wind", "demo_wind.ogg", "ambience", true, -10.0)
        .sound("BellLow", "demo_bell_low.ogg", "voice", false, -3.0)
        .sound("BellHigh", "demo_bell_high.ogg", "voice", false, -6.0)
        .sound("ChimeA", "demo_chime_a.ogg", "effects", false, -6.0)
        .sound("ChimeB", "demo_chime_b.ogg", "effects", false, -6.0)
        .sound("ChimeC", "demo_chime_c.ogg", "effects", false, -6.0)
        .randomContainer("Chime", {"ChimeA", "ChimeB", "ChimeC"});
    // Later times are counted back from the length, so both pieces keep one shape. For 8 s the
    // high bell comes at 4 s and the last low bell at 5 s; that bell lasts 2.5 s and ends at 7.5
    // s, just where Meditation_End sits. For 12 s these are 6, 9 and 11.5 s.
    auto piece = [&](const std::string& name, double length) {
        bank.timeline(name, length,
                      {Clip{0.0, "Drone", length, 0.0, 2.0, 0.0},
                       Clip{1.5, "Wind", length - 1.5, 1.0, 2.0, 0.0},
                       Clip{1.5, "BellLow", std::nullopt, 0.0, 0.0, 0.0},
                       Clip{length / 2.0, "BellHigh", std::nullopt, 0.0, 0.0, 0.0},
                       Clip{length - 3.0, "BellLow", std::nullopt, 0.0, 0.0, 0.0}},
                      {Marker{1.5, "Meditation_Debut"}, Marker{length - 0.5, "Meditation_End"}});
    };
    piece("Piece_Short", 8.0);
    piece("Piece_Long", 12.0);
    bank.switchContainer("Piece", "Switch_Temps_Meditation", "duree_06min",
                         {{"duree_06min", "Piece_Short"}, {"duree_10min", "Piece_Long"}});
    // The last event carries an explicit numeric id, and main.cpp posts it by that same number, so
    // the two must stay equal.
    bank.event("Play_Demo_Meditation", {{"play", "Piece", 0.0, false}})
        .event("Stop_Demo_Meditation", {{"stop", "Piece", 0.1, false}})
        .event("Pause_Demo_Meditation", {{"pause", "Piece", 0.5, false}})
        .event("Resume_Demo_Meditation", {{"resume", "Piece", 0.5, false}})
        .event("Play_Demo_Click", {{"play", "Chime", 0.0, false}})
        .event("", {{"play", "BellHigh", 0.0, false}}, 4012024604u);
    return bank;
}

} // namespace

bool writeDemoContent(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    // A folder that already exists is not an error here, so the demo can be written again into the
    // same place.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // One sine of peak 0.25 has an RMS of about 0.177; two of different pitch add in power, giving
    // 0.25. Both complete whole cycles in 4 s (880 and 1320), so the repeated drone joins end to
    // start without a step.
    Samples drone = sine(220.0, 4.0, kDroneRms);
    mixInto(drone, sine(330.0, 4.0, kDroneRms)); // two sines of peak a: RMS a
    PackageWriter package;
    package.add(kDemoBank, demoBank().text());
    package.add("media/demo_drone.ogg", encodeOgg(drone));
    package.add("media/demo_wind.ogg", encodeOgg(wind(4.0, 0.2, 7)));
    package.add("media/demo_bell_low.ogg", encodeOgg(bell(392.0, 2.5, 0.6)));
    package.add("media/demo_bell_high.ogg", encodeOgg(bell(587.33, 2.0, 0.5)));
    package.add("media/demo_chime_a.ogg", encodeOgg(bell(880.0, 0.8, 0.4)));
    package.add("media/demo_chime_b.ogg", encodeOgg(bell(987.77, 0.8, 0.4)));
    package.add("media/demo_chime_c.ogg", encodeOgg(bell(1174.66, 0.8, 0.4)));
    return package.write(folder / kDemoPackage, error);
}

} // namespace audio_demo
