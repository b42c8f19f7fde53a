/*
 * Decides whether a name may be used for a bundle entry and returns the reason when it may not, or
 * an empty string when it may.
 */
#include "engine/assets/bundle_rules.hpp"

namespace engine {

std::string entryNameProblem(std::string_view name, const BundleLimits& limits) {
    if (name.empty()) {
        return "an entry has an empty name";
    }
    if (name.size() > limits.maxNameLength) {
        return "an entry name is longer than " + std::to_string(limits.maxNameLength) + " characters";
    }
    if (name.find('\0') != std::string_view::npos) {
        return "an entry name contains a NUL character";
    }
    const std::string shown(name);
    if (name.find('\\') != std::string_view::npos) {
        return "the entry name \"" + shown + "\" contains a backslash";
    }
    // The colon test catches drive names such as "C:/x", which do not begin with a slash.
    if (name.front() == '/' || (name.size() > 1 && name[1] == ':')) {
        return "the entry name \"" + shown + "\" is absolute";
    }
    // Refuses two dots anywhere, so "a..b" fails as well as "../b".
    if (name.find("..") != std::string_view::npos) {
        return "the entry name \"" + shown + "\" contains \"..\"";
    }
    std::size_t begin = 0;
    // The bound is <= so that a trailing slash is seen: for "a/" begin reaches 2, the size, and
    // the empty last part is refused. "a//b" fails the same way at its middle part.
    while (begin <= name.size()) {
        const std::size_t slash = name.find('/', begin);
        const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
        if (end == begin || name.substr(begin, end - begin) == ".") {
            return "the entry name \"" + shown + "\" has an empty or \".\" part";
        }
        if (slash == std::string_view::npos) {
            break;
        }
        begin = slash + 1;
    }
    return {};
}

} // namespace engine
