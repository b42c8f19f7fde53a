#pragma once

#include "media.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace content_builder {

// The media the banks ask for. The banks are assembled twice: first to learn which media they
// need (lengths are not known yet and read 0), then, once everything is rendered, for real.
class MediaLibrary {
public:
    // Returns the package entry name ("media/<name>.ogg") and the medium's length in seconds.
    std::string voice(const std::string& name, const std::vector<std::string>& sentences, double& seconds);
    std::string sound(const std::string& recipeName, const Recipe& recipe, double& seconds);

    const std::map<std::string, MediaJob>& jobs() const { return jobs_; }
    void setRendered(std::map<std::string, Medium> media) { rendered_ = std::move(media); }
    bool rendered() const { return !rendered_.empty(); }
    const Medium* find(const std::string& entry) const;

private:
    std::string add(MediaJob job, double& seconds);

    std::map<std::string, MediaJob> jobs_;
    std::map<std::string, Medium> rendered_;
};

} // namespace content_builder
