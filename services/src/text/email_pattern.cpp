/*
 * Decides whether a text is an acceptable e-mail address by matching it against one pattern, which
 * the preprocessor joins from small pieces. The constructor compiles it once and sets the limits;
 * decide() then only reads the compiled pattern and turns each match code into an outcome.
 * matches() reduces that to yes or no, so input that is too long, badly encoded or too costly to
 * match counts as invalid.
 */
#include "services/email_pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <stdexcept>
#include <string>

namespace services {
namespace {

// U: the Unicode ranges allowed beside ASCII. Built from parts so each rule reads on its own.
#define ULO_U "\\x{00A0}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFEF}"
#define ULO_ATOM "[a-z0-9!#$%&'*+\\-/=?^_`{|}~" ULO_U "]+"
#define ULO_FWS "(?:(?:[\\x20\\x09]*\\x0D\\x0A)?[\\x20\\x09]+)"
#define ULO_QTEXT "[\\x01-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F\\x21\\x23-\\x5B\\x5D-\\x7E" ULO_U "]"
#define ULO_QPAIR "\\\\[\\x01-\\x09\\x0B\\x0C\\x0D-\\x7F" ULO_U "]"
#define ULO_LOCAL                                                                                            \
    "(?:" ULO_ATOM "(?:\\." ULO_ATOM ")*"                                                                    \
    "|\"(?:" ULO_FWS "?(?:" ULO_QTEXT "|" ULO_QPAIR "))*" ULO_FWS "?\")"
#define ULO_INNER "[a-z0-9\\-._~" ULO_U "]"
#define ULO_LABEL_END "[a-z0-9" ULO_U "]"
#define ULO_FINAL_END "[a-z" ULO_U "]"
#define ULO_LABEL "(?:" ULO_LABEL_END "|" ULO_LABEL_END ULO_INNER "*" ULO_LABEL_END ")"
#define ULO_FINAL "(?:" ULO_FINAL_END "|" ULO_FINAL_END ULO_INNER "*" ULO_FINAL_END ")"

constexpr const char* kPattern = "\\A" ULO_LOCAL "@(?:" ULO_LABEL "\\.)+" ULO_FINAL "\\.?\\z";

} // namespace

struct EmailPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    // Also runs when the constructor throws, as compiled_ is already built by then; both free
    // functions accept null.
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

const char* EmailPattern::patternText() {
    return kPattern;
}

EmailPattern::EmailPattern() : compiled_(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                    &error, &offset, nullptr);
    if (!compiled_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error("the e-mail pattern does not compile at " + std::to_string(offset) + ": " +
                               reinterpret_cast<const char*>(message));
    }
    compiled_->context = pcre2_match_context_create(nullptr);
    if (!compiled_->context) {
        throw std::bad_alloc();
    }
    pcre2_set_match_limit(compiled_->context, kMatchLimit);
    pcre2_set_depth_limit(compiled_->context, kDepthLimit);
}

EmailPattern::~EmailPattern() = default;

EmailPattern::Outcome EmailPattern::decide(std::string_view text) const {
    if (text.size() > kMaxAddressBytes) {
        return Outcome::TooLong;
    }
    // Each call has its own match block, so matching never writes to the shared compiled pattern.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) {
        return Outcome::LimitReached;
    }
    const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                               data, compiled_->context);
    pcre2_match_data_free(data);
    if (rc >= 0) {
        return Outcome::Match;
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
        return Outcome::NoMatch;
    }
    // The UTF-8 error codes run downward from ERR1 to ERR21, hence the order of the bounds.
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) {
        return Outcome::NotUtf8;
    }
    return Outcome::LimitReached; // match, depth or heap limit, or no memory: not valid either
}

bool EmailPattern::matches(std::string_view text) const {
    return decide(text) == Outcome::Match;
}

} // namespace services
