#pragma once
// Writes a plain record straight into text, byte for byte what engine::recordToText writes, without
// building a JSON tree first: the save file is rewritten on every change and a tree of a record in
// long use (hundreds of drawing paths) costs several times the write itself. Values with unusual
// forms (strings needing escapes, floats in exponent form) are handed to the JSON library.

#include "engine/record_json.hpp"

#include <charconv>
#include <string>
#include <type_traits>

namespace record_text_detail {

inline void Indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
}

inline void WriteString(std::string& out, const std::string& value) {
    for (const char c : value) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            out += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out += value;
    out += '"';
}

inline void WriteFloat(std::string& out, float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
    if (ec != std::errc() || digits.find_first_of("eEn") != std::string_view::npos) {
        out += nlohmann::ordered_json(engine::record_detail::shortestFloat(value)).dump();
        return;
    }
    out += digits;
    if (digits.find('.') == std::string_view::npos) {
        out += ".0"; // a float stays a float in the file
    }
}

template <class T>
void WriteValue(std::string& out, const T& value, int depth);

template <class R>
void WriteRecord(std::string& out, const R& record, int depth) {
    bool first = true;
    out += '{';
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    out += first ? "\n" : ",\n";
                    first = false;
                    Indent(out, depth + 1);
                    out += '"';
                    out += field.name;
                    out += "\": ";
                    WriteValue(out, record.*(field.member), depth + 1);
                }(),
                ...);
        },
        R::recordFields());
    if (!first) {
        out += '\n';
        Indent(out, depth);
    }
    out += '}';
}

template <class T>
void WriteValue(std::string& out, const T& value, int depth) {
    if constexpr (engine::PlainRecord<T>) {
        WriteRecord(out, value, depth);
    } else if constexpr (engine::record_detail::IsVector<T>::value ||
                         engine::record_detail::IsArray<T>::value) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ",\n";
            }
            first = false;
            Indent(out, depth + 1);
            WriteValue(out, element, depth + 1);
        }
        out += '\n';
        Indent(out, depth);
        out += ']';
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        WriteValue(out, static_cast<std::underlying_type_t<T>>(value), depth);
    } else if constexpr (std::is_integral_v<T>) {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, end);
    } else if constexpr (std::is_same_v<T, float>) {
        WriteFloat(out, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        WriteString(out, value);
    } else {
        out += engine::record_detail::write(value).dump(); // any other type the record writer knows
    }
}

} // namespace record_text_detail

// The record as pretty JSON with one line end, the same text as engine::recordToText.
template <engine::PlainRecord R>
std::string RecordToText(const R& record) {
    std::string out;
    out.reserve(4096);
    record_text_detail::WriteRecord(out, record, 0);
    out += '\n';
    return out;
}
