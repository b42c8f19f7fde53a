/*
 * Builds the names of events, bundles, packages and banks from travel, step and timer numbers.
 * Travel numbers are padded to two digits in event and bank names but stand bare in bundle and
 * package names. The verb, such as Play or Stop, comes first in an event name, and the full flag
 * picks the ending for the first or the full half.
 */
#pragma once

#include <cstdio>
#include <string>

namespace content_builder {

// The naming scheme of the built content (docs/content.md). Travel numbers T are 1 to 7, step and
// soundscape numbers are the index + 1, timer numbers NN 1 to 6 within their travel.

inline std::string twoDigits(int n) {
    // Room for any 32-bit int with its sign and the end mark. 7 gives "07" and 12 stays "12"; a
    // number of three digits is not cut.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

inline const char* const kLengthStates[8] = {"duree_06min", "duree_10min", "duree_15min", "duree_20min",
                                             "duree_30min", "duree_40min", "duree_50min", "duree_60min"};
// Runs parallel to kLengthStates: the same index must mean the same length in both, as index 3
// does with duree_20min and 20.
inline constexpr int kLengthMinutes[8] = {6, 10, 15, 20, 30, 40, 50, 60};

inline std::string stepEvent(const std::string& verb, int travel, int step) {
    return verb + "_Meditation_Voyage_" + twoDigits(travel) + "_Etape_" + twoDigits(step);
}
inline std::string soundscapeEvent(const std::string& verb, int travel, int soundscape) {
    return verb + "_Soundscape_Voyage_" + twoDigits(travel) + "_" + twoDigits(soundscape);
}
inline std::string timerEvent(const std::string& verb, int travel, int timer) {
    return verb + "_Timer_Voyage_" + twoDigits(travel) + "_" + twoDigits(timer);
}
inline std::string timerPreviewEvent(const std::string& verb, int travel, int timer) {
    return verb + "_Timer_Preview_Voyage_" + twoDigits(travel) + "_" + twoDigits(timer);
}
inline std::string mapAmbienceEvent(const std::string& verb, int travel) {
    return verb + "_AMB_Map_Voyage_" + twoDigits(travel);
}

// travelBundle(3, true) gives "ulo_travel_3_full_en"; the package of the same half is the
// upper-case form with .pck.
inline std::string travelBundle(int travel, bool full) {
    return "ulo_travel_" + std::to_string(travel) + (full ? "_full_en" : "_amorce_en");
}
inline std::string travelPackage(int travel, bool full) {
    return "ULO_TRAVEL_" + std::to_string(travel) + (full ? "_FULL_EN.pck" : "_AMORCE_EN.pck");
}
inline std::string travelBank(int travel, bool full) {
    return "SoundBank_Ulo_Voyage_" + twoDigits(travel) + (full ? "_Full" : "_Amorce");
}
// Only the timer is padded: travel 3, timer 4, full gives "ULO_TRAVEL_3_TIMER_04_FULL.pck".
inline std::string timerPackage(int travel, int timer, bool full) {
    return "ULO_TRAVEL_" + std::to_string(travel) + "_TIMER_" + twoDigits(timer) +
           (full ? "_FULL.pck" : "_AMORCE.pck");
}
// The zero before the travel is fixed text, which matches twoDigits only while travel numbers have
// one digit.
inline std::string timerBank(int travel, int timer, bool full) {
    return "SoundBank_Ulo_Voyage_0" + std::to_string(travel) + "_Timer_" + twoDigits(timer) +
           (full ? "_Full" : "_Amorce");
}

inline constexpr const char* kCorePackage = "ULO_CORE_EN.pck";
inline constexpr const char* kCoreBank = "SoundBank_Ulo_Core.bnk";
inline constexpr const char* kTimerCorePackage = "ULO_TRAVEL_1_TIMER_01_CORE.pck";
inline constexpr const char* kTimerCoreBank = "SoundBank_Ulo_Voyage_01_Timer_01_Core.bnk";

// Scene names of a travel's first half: the suffix is "" for the first travel, else its number.
inline std::string sceneSuffix(int travel) {
    return travel == 1 ? std::string() : std::to_string(travel);
}

} // namespace content_builder
