#pragma once
// Plain records as JSON: fields written by name in their declared order, pretty-printed, UTF-8,
// one line end at the end; read back ignoring members the record does not have and keeping a
// field's default when the file lacks it.
//
//   struct Step {
//       int m_playCount = 0;
//       std::vector<std::string> m_paths;
//       static constexpr auto recordFields() {
//           return std::tuple{engine::recordField("m_playCount", &Step::m_playCount),
//                             engine::recordField("m_paths", &Step::m_paths)};
//       }
//   };
//   std::string text = engine::recordToText(step);
//   auto parsed = engine::recordFromText<Step>(text);   // nullopt when the text is not JSON

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {

template <class R, class F>
struct RecordField {
    const char* name;
    F R::*member;
};

template <class R, class F>
constexpr RecordField<R, F> recordField(const char* name, F R::*member) {
    return {name, member};
}

template <class R>
concept PlainRecord = requires {
    R::recordFields();
};

// What did not fit while reading (a member of the wrong type, a number out of range): the field
// keeps its default and the path is listed here.
using RecordProblems = std::vector<std::string>;

namespace record_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Floats are written with the fewest digits that read back to the same float (0.1, not 0.100000001).
inline double shortestFloat(float f) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = static_cast<double>(f);
    if (ec == std::errc()) {
        std::from_chars(buffer, end, d);
    }
    return d;
}

template <class T>
nlohmann::ordered_json write(const T& v);

template <class T>
void read(const nlohmann::json& j, T& v, const std::string& path, RecordProblems& problems);

template <class R>
nlohmann::ordered_json writeRecord(const R& r) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::apply([&](const auto&... f) { ((out[f.name] = write(r.*(f.member))), ...); }, R::recordFields());
    return out;
}

template <class R>
void readRecord(const nlohmann::json& j, R& r, const std::string& path, RecordProblems& problems) {
    if (!j.is_object()) {
        problems.push_back(path.empty() ? "(record)" : path);
        return;
    }
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    auto it = j.find(f.name);
                    if (it != j.end()) {
                        read(*it, r.*(f.member), path.empty() ? f.name : path + "." + f.name, problems);
                    }
                }(),
                ...);
        },
        R::recordFields());
}

template <class T>
nlohmann::ordered_json write(const T& v) {
    if constexpr (PlainRecord<T>) {
        return writeRecord(v);
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& e : v) {
            out.push_back(write(e));
        }
        return out;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return shortestFloat(v);
    } else {
        return v;
    }
}

template <class I>
bool readInteger(const nlohmann::json& j, I& v) {
    if (j.is_number_unsigned()) {
        const auto raw = j.get<unsigned long long>();
        if (raw > static_cast<unsigned long long>(std::numeric_limits<I>::max())) {
            return false;
        }
        v = static_cast<I>(raw);
        return true;
    }
    if (j.is_number_integer()) {
        const auto raw = j.get<long long>();
        if (raw < static_cast<long long>(std::numeric_limits<I>::min()) ||
            (raw > 0 && static_cast<unsigned long long>(raw) >
                            static_cast<unsigned long long>(std::numeric_limits<I>::max()))) {
            return false;
        }
        v = static_cast<I>(raw);
        return true;
    }
    if (j.is_number_float()) {
        // A whole number written as 3.0 is still that number.
        // The range is checked before any cast (a cast out of range is undefined); both ends are
        // exact in a double, and NaN fails both comparisons.
        const double d = j.get<double>();
        const double low = static_cast<double>(std::numeric_limits<I>::min());
        const double aboveHigh =
            std::is_signed_v<I> ? -low : static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
        if (!(d >= low && d < aboveHigh) || d != std::trunc(d)) {
            return false;
        }
        v = static_cast<I>(d);
        return true;
    }
    return false;
}

template <class T>
void read(const nlohmann::json& j, T& v, const std::string& path, RecordProblems& problems) {
    bool ok = true;
    if constexpr (PlainRecord<T>) {
        readRecord(j, v, path, problems);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            ok = false;
        } else {
            T parsed(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                read(j[i], parsed[i], path + "[" + std::to_string(i) + "]", problems);
            }
            v = std::move(parsed);
        }
    } else if constexpr (IsArray<T>::value) {
        if (!j.is_array()) {
            ok = false;
        } else {
            for (std::size_t i = 0; i < j.size() && i < v.size(); ++i) {
                read(j[i], v[i], path + "[" + std::to_string(i) + "]", problems);
            }
            if (j.size() > v.size()) {
                problems.push_back(path + " (more than " + std::to_string(v.size()) + " values)");
            }
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        ok = j.is_boolean();
        if (ok) {
            v = j.get<bool>();
        }
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        ok = readInteger(j, raw);
        if (ok) {
            v = static_cast<T>(raw);
        }
    } else if constexpr (std::is_integral_v<T>) {
        ok = readInteger(j, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        ok = j.is_number();
        if (ok) {
            const double d = j.get<double>();
            ok = d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
                 d <= static_cast<double>(std::numeric_limits<T>::max());
            if (ok) {
                v = static_cast<T>(d);
            }
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        ok = j.is_string();
        if (ok) {
            v = j.get<std::string>();
        }
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be stored in a record");
    }
    if (!ok) {
        problems.push_back(path);
    }
}

// Streams a record straight into text, byte for byte what dumping recordToJson() with an indent of 4
// gives, without building a tree first: records are rewritten whole on every change, and the tree of
// a record in long use costs several times the write itself. Values of unusual form (strings that
// need escapes, floats in exponent form) go through the JSON library.
class TextWriter {
public:
    explicit TextWriter(std::string& out) : out_(out) {}

    template <class R>
    void record(const R& r, int depth) {
        bool first = true;
        out_ += '{';
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        out_ += first ? "\n" : ",\n";
                        first = false;
                        indent(depth + 1);
                        out_ += '"';
                        out_ += field.name;
                        out_ += "\": ";
                        value(r.*(field.member), depth + 1);
                    }(),
                    ...);
            },
            R::recordFields());
        if (!first) {
            out_ += '\n';
            indent(depth);
        }
        out_ += '}';
    }

    template <class T>
    void value(const T& v, int depth) {
        if constexpr (PlainRecord<T>) {
            record(v, depth);
        } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
            if (v.empty()) {
                out_ += "[]";
                return;
            }
            out_ += "[\n";
            bool first = true;
            for (const auto& element : v) {
                if (!first) {
                    out_ += ",\n";
                }
                first = false;
                indent(depth + 1);
                value(element, depth + 1);
            }
            out_ += '\n';
            indent(depth);
            out_ += ']';
        } else if constexpr (std::is_same_v<T, bool>) {
            out_ += v ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            value(static_cast<std::underlying_type_t<T>>(v), depth);
        } else if constexpr (std::is_integral_v<T>) {
            char buffer[24];
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
            out_.append(buffer, end);
        } else if constexpr (std::is_same_v<T, float>) {
            floating(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            text(v);
        } else {
            out_ += write(v).dump();
        }
    }

private:
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 4, ' '); }

    void text(const std::string& v) {
        for (const char c : v) {
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
                out_ += nlohmann::json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return;
            }
        }
        out_ += '"';
        out_ += v;
        out_ += '"';
    }

    void floating(float v) {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
        if (ec != std::errc() || digits.find_first_of("eEn") != std::string_view::npos) {
            out_ += nlohmann::ordered_json(shortestFloat(v)).dump();
            return;
        }
        out_ += digits;
        if (digits.find('.') == std::string_view::npos) {
            out_ += ".0"; // a float stays a float in the file
        }
    }

    std::string& out_;
};

} // namespace record_detail

template <PlainRecord R>
nlohmann::ordered_json recordToJson(const R& record) {
    return record_detail::writeRecord(record);
}

template <PlainRecord R>
std::string recordToText(const R& record) {
    std::string out;
    out.reserve(4096);
    record_detail::TextWriter(out).record(record, 0);
    out += '\n';
    return out;
}

// Reads into a copy of the record's defaults; nullopt when the text is not a JSON object.
template <PlainRecord R>
std::optional<R> recordFromJson(const nlohmann::json& j, RecordProblems* problems = nullptr) {
    if (!j.is_object()) {
        return std::nullopt;
    }
    R record{};
    RecordProblems local;
    record_detail::readRecord(j, record, "", problems ? *problems : local);
    return record;
}

template <PlainRecord R>
std::optional<R> recordFromText(std::string_view text, RecordProblems* problems = nullptr) {
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return recordFromJson<R>(j, problems);
}

} // namespace engine
