/*
 * Takes private texts and e-mail addresses out of a text before it is reported.
 * withoutPrivateTexts replaces the listed texts first, ignoring case, and then passes the result
 * to withoutAddresses.
 */
#include "services/reporting/privacy.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace services::reporting {
namespace {

// Characters that end an address: space and the punctuation that surrounds one in text.
bool endsAddress(char c) {
    // strchr also finds the terminating zero, so a NUL character ends an address too. The cast
    // matters because isspace is undefined for negative values.
    return std::isspace(static_cast<unsigned char>(c)) != 0 || std::strchr("\"'<>()[],;:", c) != nullptr;
}

// Replaces every "local@domain.tld" run; the domain must hold a dot with text on both sides.
std::string withoutAddresses(std::string text) {
    std::size_t at = text.find('@');
    while (at != std::string::npos) {
        std::size_t begin = at;
        while (begin > 0 && !endsAddress(text[begin - 1])) {
            --begin;
        }
        std::size_t end = at + 1;
        while (end < text.size() && !endsAddress(text[end])) {
            ++end;
        }
        const std::string domain = text.substr(at + 1, end - at - 1);
        const std::size_t dot = domain.find('.');
        const bool address = begin < at && dot != std::string::npos && dot > 0 && dot + 1 < domain.size();
        if (address) {
            text.replace(begin, end - begin, kRemovedText);
            at = text.find('@', begin + std::strlen(kRemovedText));
        } else {
            at = text.find('@', at + 1);
        }
    }
    return text;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares byte by byte, so a match is exactly as long as what. from must not lie beyond the end
// of text.
std::size_t findIgnoringCase(const std::string& text, const std::string& what, std::size_t from) {
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), what.begin(),
                                what.end(), [](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

} // namespace

std::string withoutPrivateTexts(std::string text, const std::vector<std::string>& privateTexts) {
    for (const auto& secret : privateTexts) {
        // An empty text would match at every position, and the loop below would insert forever.
        if (secret.empty()) {
            continue;
        }
        // The search goes on behind the inserted text, so the replacement itself is never matched
        // again.
        for (std::size_t at = findIgnoringCase(text, secret, 0); at != std::string::npos;
             at = findIgnoringCase(text, secret, at + std::strlen(kRemovedText))) {
            text.replace(at, secret.size(), kRemovedText);
        }
    }
    return withoutAddresses(std::move(text));
}

} // namespace services::reporting
