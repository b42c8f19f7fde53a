/*
 * Collects voice and sound jobs by package entry name and answers each request with the length
 * known so far. voice and sound build a job and hand it to add, which files it in jobs_ and reads
 * the length from rendered_, or 0 while nothing is rendered under that name.
 */
#include "media_library.hpp"

#include <stdexcept>

namespace content_builder {

std::string MediaLibrary::add(MediaJob job, double& seconds) {
    const std::string entry = job.entry;
    auto [it, inserted] = jobs_.emplace(entry, job);
    // emplace keeps the first job when an entry is asked for again; a repeat with other sentences
    // or another voice flag throws.
    if (!inserted && (it->second.sentences != job.sentences || it->second.voice != job.voice)) {
        throw std::runtime_error("two different media are both named " + entry);
    }
    const Medium* m = find(entry);
    seconds = m == nullptr ? 0.0 : m->seconds;
    return entry;
}

std::string MediaLibrary::voice(const std::string& name, const std::vector<std::string>& sentences,
                                double& seconds) {
    MediaJob job;
    job.entry = "media/" + name + ".ogg";
    job.voice = true;
    job.sentences = sentences;
    return add(std::move(job), seconds);
}

std::string MediaLibrary::sound(const std::string& recipeName, const Recipe& recipe, double& seconds) {
    MediaJob job;
    job.entry = "media/" + recipeName + ".ogg";
    job.recipe = recipe;
    return add(std::move(job), seconds);
}

const Medium* MediaLibrary::find(const std::string& entry) const {
    auto it = rendered_.find(entry);
    return it == rendered_.end() ? nullptr : &it->second;
}

} // namespace content_builder
