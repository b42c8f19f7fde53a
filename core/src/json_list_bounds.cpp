/*
 * Parses JSON while cutting chosen lists to a maximum length, so an overlong list is trimmed as it
 * is read. parseJsonWithBounds passes the parser's events to BoundedParse, which keeps a stack of
 * open objects and arrays, builds their paths and refuses elements past the bound. Each shortened
 * list is noted with its place and sizes, and describeDropped turns these notes into log text.
 */
#include "core/json_list_bounds.hpp"

#include <limits>

namespace core {

namespace {

using Json = nlohmann::json;
using Event = Json::parse_event_t;

// One open object or array. For list b in the second element of list a, pattern is "a[].b" and
// where is "a[1].b". count includes refused elements, and max without a bound is the largest
// size_t.
struct Frame {
    bool isArray = false;
    // False when the container itself is being dropped; admit then refuses its contents too.
    bool kept = true;
    std::string pattern; // path with "[]" for elements: what bounds name
    std::string where;   // path with the real indices: what the log shows
    std::size_t count = 0;
    std::size_t max = std::numeric_limits<std::size_t>::max();
    std::string key; // objects: the member being read
};

class BoundedParse {
public:
    BoundedParse(const JsonListBounds& bounds, std::vector<DroppedElements>& dropped)
        : bounds_(bounds), dropped_(dropped) {}

    // nlohmann calls this for every event; false drops the value. Depths follow its parser stack,
    // which is also called for the insides of dropped values, so the stack is resized by depth.
    bool operator()(int depth, Event event, Json& parsed) {
        const auto d = static_cast<std::size_t>(depth);
        switch (event) {
        case Event::key:
            // A key arrives with the depth inside its object, so the object's frame is at d - 1.
            // The name is kept for the path of the value that follows.
            if (d >= 1 && d - 1 < frames_.size()) {
                frames_[d - 1].key = parsed.is_string() ? parsed.get<std::string>() : std::string();
            }
            return true;
        case Event::object_start:
        case Event::array_start: {
            frames_.resize(d);
            Frame frame;
            frame.isArray = event == Event::array_start;
            // Must run before the path is built: it counts this element in the parent, so the
            // index below is count - 1, or 0 for the first element. For an object parent childPath
            // ignores that index and uses the key.
            frame.kept = admit(d);
            if (d == 0) {
                frame.pattern = frame.where = "";
            } else {
                const Frame& parent = frames_[d - 1];
                frame.pattern = childPath(parent, parent.pattern, "[]");
                frame.where = childPath(parent, parent.where, "[" + std::to_string(parent.count - 1) + "]");
            }
            if (frame.isArray) {
                frame.max = boundOf(frame.pattern);
            }
            frames_.push_back(std::move(frame));
            return frames_.back().kept;
        }
        case Event::array_end:
            if (d < frames_.size()) {
                const Frame& f = frames_[d];
                // A list inside a dropped element is not noted separately. With a bound of 12 and
                // 15 entries, the note says 15 had and 12 kept.
                if (f.kept && f.count > f.max) {
                    dropped_.push_back({f.where, f.count, f.max});
                }
                frames_.resize(d);
            }
            return true;
        case Event::object_end:
            if (d < frames_.size()) {
                frames_.resize(d);
            }
            return true;
        case Event::value:
            // Plain values count towards the bound just as nested containers do; a value at depth
            // 0 is the whole document and has no list to count in.
            return d == 0 || admit(d);
        }
        return true;
    }

private:
    static std::string childPath(const Frame& parent, const std::string& base, const std::string& index) {
        if (parent.isArray) {
            return base + index;
        }
        return base.empty() ? parent.key : base + "." + parent.key;
    }

    // Counts a new element of the container at depth d - 1; false when it is over the bound or
    // inside something already dropped.
    bool admit(std::size_t d) {
        if (d == 0 || d - 1 >= frames_.size()) {
            return true;
        }
        Frame& parent = frames_[d - 1];
        if (!parent.kept) {
            return false;
        }
        if (!parent.isArray) {
            return true;
        }
        // Counting goes on past the bound so that the full length can be reported. With max 12 the
        // 12th element passes and the 13th does not.
        ++parent.count;
        return parent.count <= parent.max;
    }

    std::size_t boundOf(const std::string& pattern) const {
        for (const auto& b : bounds_) {
            if (b.path == pattern) {
                return b.maxElements;
            }
        }
        return std::numeric_limits<std::size_t>::max();
    }

    const JsonListBounds& bounds_;
    std::vector<DroppedElements>& dropped_;
    std::vector<Frame> frames_;
};

} // namespace

std::optional<nlohmann::json> parseJsonWithBounds(std::string_view text, const JsonListBounds& bounds,
                                                  std::vector<DroppedElements>& dropped) {
    dropped.clear();
    BoundedParse filter(bounds, dropped);
    // The parser takes a std::function, which copies its target. Capturing by reference keeps all
    // events on one frame stack.
    Json::parser_callback_t callback = [&filter](int depth, Event event, Json& parsed) {
        return filter(depth, event, parsed);
    };
    // The last argument turns exceptions off, so bad syntax comes back as a discarded value. The
    // root is never refused by the filter.
    Json j = Json::parse(text.begin(), text.end(), callback, false);
    if (j.is_discarded()) {
        // Notes made before the syntax error describe a result that no longer exists.
        dropped.clear();
        return std::nullopt;
    }
    return j;
}

std::string describeDropped(const std::vector<DroppedElements>& dropped) {
    constexpr std::size_t kShown = 4;
    std::string out;
    for (std::size_t i = 0; i < dropped.size() && i < kShown; ++i) {
        const auto& d = dropped[i];
        out += (out.empty() ? "" : "; ") + d.where + ": " + std::to_string(d.had) + " entries, the first " +
               std::to_string(d.kept) + " kept";
    }
    if (dropped.size() > kShown) {
        // With six lists, four are named and the text ends in "; and 2 more lists".
        out += "; and " + std::to_string(dropped.size() - kShown) + " more lists";
    }
    return out;
}

} // namespace core
