#pragma once

#include "audio/types.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audio {

// Builds a bank document (the JSON format of docs/audio-formats.md) for content tools and tests.
class BankWriter {
public:
    struct Clip {
        Clip(double at, std::string what, std::optional<double> length = std::nullopt, double in = 0.0,
             double out = 0.0, double db = 0.0)
            : time(at), target(std::move(what)), duration(length), fadeIn(in), fadeOut(out), volumeDb(db) {}
        double time = 0.0;
        std::string target;
        std::optional<double> duration;
        double fadeIn = 0.0;
        double fadeOut = 0.0;
        double volumeDb = 0.0;
    };
    struct Marker {
        double time = 0.0;
        std::string label;
    };
    struct Action {
        Action(std::string kind, std::string what, double fadeSeconds = 0.0, bool everyObject = false)
            : type(std::move(kind)), target(std::move(what)), fade(fadeSeconds), global(everyObject) {}
        std::string type; // "play", "stop", "pause" or "resume"
        std::string target;
        double fade = 0.0;
        bool global = false;
    };

    BankWriter();
    ~BankWriter();
    BankWriter(BankWriter&&) noexcept;
    BankWriter& operator=(BankWriter&&) noexcept;

    BankWriter& parameter(const std::string& name, double min, double max, double defaultValue);
    BankWriter& switchGroup(const std::string& name, const std::vector<std::string>& states);
    // The bus's level in dB: fixed, plus the curve of a parameter when one is given.
    BankWriter& busVolume(const std::string& bus, const std::string& parameter,
                          const std::vector<std::pair<double, double>>& curve, double volumeDb = 0.0);
    BankWriter& sound(const std::string& name, const std::string& media, const std::string& bus,
                      bool loop = false, double volumeDb = 0.0);
    BankWriter& switchContainer(const std::string& name, const std::string& group,
                                const std::string& defaultState,
                                const std::map<std::string, std::string>& childByState);
    BankWriter& randomContainer(const std::string& name, const std::vector<std::string>& children);
    BankWriter& timeline(const std::string& name, double length, const std::vector<Clip>& clips,
                         const std::vector<Marker>& markers);
    // `id` set: the event is known by that number (and by its name too when the name is not empty).
    BankWriter& event(const std::string& name, const std::vector<Action>& actions,
                      std::optional<EventId> id = std::nullopt);

    std::string text() const;

private:
    struct Doc;
    std::unique_ptr<Doc> doc_;
};

// Writes a file package: a zip whose entries are banks and Ogg Vorbis media (stored uncompressed,
// they are compressed already).
class PackageWriter {
public:
    void add(const std::string& entryName, std::vector<std::uint8_t> bytes);
    void add(const std::string& entryName, const std::string& text);
    bool write(const std::filesystem::path& path, std::string& error) const;

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries_;
};

} // namespace audio
