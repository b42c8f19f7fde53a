/*
 * Turns a JSON settings document into typed settings structs, one per named section, and refuses a
 * section that holds a mistake. Each parser finds its section, starts from a default-constructed
 * struct and overwrites just the fields that are present, so an absent section or field keeps its
 * default. The variants taking a path or a text both end in the parser that takes an already
 * parsed document, so one document can serve several sections. A mistake gives an empty optional,
 * with a message through the error pointer if the caller passed one.
 */
#include "services/storage/settings.hpp"

#include "engine/files.hpp"

#include <nlohmann/json.hpp>

namespace services::storage {
namespace {

// Yields false whether or not there is a place for the message, so a bool helper can report and
// leave in one return statement. Functions returning an optional call it as a plain statement and
// then return nullopt themselves.
bool fail(std::string* error, std::string why) {
    if (error) {
        *error = std::move(why);
    }
    return false;
}

// "file://relative/folder" is taken from the settings file's folder; "file:///abs" stays.
std::string resolveFileEndpoint(const std::string& endpoint, const std::filesystem::path& baseFolder) {
    const std::string prefix = "file://";
    // A backward search from position 0 can match only at the start, so this is a prefix test. An
    // https endpoint or an empty one passes through unchanged.
    if (endpoint.rfind(prefix, 0) != 0) {
        return endpoint;
    }
    const std::string rest = endpoint.substr(prefix.size());
    if (!rest.empty() && rest.front() == '/') {
        return endpoint;
    }
    const auto folder = std::filesystem::absolute(baseFolder / rest).lexically_normal();
    return prefix + folder.generic_string();
}

// Copies one field into a variable that already holds its default. An absent field counts as
// success and leaves the variable alone; false means only that a present value could not be
// converted. The section must be a JSON object, which findSection or the caller has checked.
// Sections other than storage must pass their own name, or the message would blame the wrong one.
template <class T>
bool readField(const nlohmann::json& section, const char* name, T& into, std::string* error,
               const char* sectionName = "storage") {
    if (!section.contains(name)) {
        return true;
    }
    try {
        // The conversion throws on a mismatch, for example a text where a number is expected, or
        // null for a string. Catching it here keeps JSON exceptions away from the parsers, which
        // work with bool results.
        into = section.at(name).get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return fail(error, std::string(sectionName) + "." + name + " has the wrong type");
    }
}

// A section of the settings document: false on a mistake; `section` stays null when it is absent.
bool findSection(const SettingsDocument& document, const char* name, const nlohmann::json*& section,
                 std::string* error) {
    const nlohmann::json& doc = document.json();
    // Text with broken syntax arrives here as a discarded value, not as an exception, and gets the
    // same message as valid JSON whose top level is, say, a list.
    if (doc.is_discarded() || !doc.is_object()) {
        return fail(error, "the settings file is not a JSON object");
    }
    // Cleared before the lookup, so a caller can tell an absent section (true and null) from one
    // that was found.
    section = nullptr;
    if (auto it = doc.find(name); it != doc.end()) {
        if (!it->is_object()) {
            return fail(error, std::string(name) + " must be an object");
        }
        // The pointer leads into the document's own JSON tree, so it is valid only while that
        // document lives. The parsers copy the values out before they return.
        section = &*it;
    }
    return true;
}

// Reads the settings file and parses one section of it; a mistake names the file.
template <class Parse>
auto readSettingsFile(const std::filesystem::path& file, std::string* error, Parse parse)
    -> decltype(parse(std::declval<const SettingsDocument&>())) {
    // The result type follows from the parse function, so every reader gets its own optional type
    // back without naming it here.
    return SettingsFile(file).section(error, parse);
}

// Checks the rules that a type conversion can't catch. It sees the struct after defaults and file
// values are merged, so the two retry delays are compared even when the file sets just one of
// them.
bool checkReporting(const ReportingSettings& r, std::string* error) {
    if (r.batchSize == 0 || r.maxQueuedReports == 0) {
        return fail(error, "reporting.batchSize and reporting.maxQueuedReports must be at least 1");
    }
    // The conditions are written as negated comparisons because a comparison with NaN is false, so
    // NaN is refused too. A flush interval of 0 passes, while the first retry delay must be above
    // 0. Equal retry delays are accepted; a first delay of 5 with a maximum of 2 is not.
    if (!(r.flushIntervalSeconds >= 0) || !(r.retryFirstSeconds > 0) ||
        !(r.retryMaxSeconds >= r.retryFirstSeconds)) {
        return fail(
            error,
            "reporting: the intervals must be positive and retryMaxSeconds at least retryFirstSeconds");
    }
    if (r.maxFileBytes < 4096) {
        return fail(error, "reporting.maxFileBytes must be at least 4096");
    }
    return true;
}

} // namespace

// The final argument turns exceptions off, so malformed text produces a discarded value that
// findSection reports later. Construction therefore succeeds on bad syntax, and the mistake shows
// up when a section is asked for.
SettingsDocument::SettingsDocument(const std::string& text)
    : json_(std::make_unique<nlohmann::json>(nlohmann::json::parse(text, nullptr, false))) {}

// Defined here, where nlohmann::json is a complete type, because the unique_ptr has to know the
// full type to delete it.
SettingsDocument::~SettingsDocument() = default;

SettingsFile::SettingsFile(std::filesystem::path file) : file_(std::move(file)) {
    // Uses the member, since the parameter has already been moved from. If the file can't be read,
    // the document stays unset and the reason is kept in why_; no exception or error message
    // leaves the constructor.
    if (auto text = engine::readWholeFile(file_, &why_)) {
        document_.emplace(*text);
    }
}

// The same, from a settings file's text.
std::optional<StorageSettings>
parseStorageSettings(const std::string& text, const std::filesystem::path& baseFolder, std::string* error) {
    // The temporary document lives until the whole return expression is done, which is long enough
    // because the parsed settings hold no references into it. The other text variants below rely
    // on the same lifetime.
    return parseStorageSettings(SettingsDocument(text), baseFolder, error);
}
std::optional<ReportingSettings> parseReportingSettings(const std::string& text, std::string* error) {
    return parseReportingSettings(SettingsDocument(text), error);
}
std::optional<RemoteDatabaseSettings> parseRemoteDatabaseSettings(const std::string& text,
                                                                  std::string* error) {
    return parseRemoteDatabaseSettings(SettingsDocument(text), error);
}
std::optional<InformationSettings> parseInformationSettings(const std::string& text, std::string* error) {
    return parseInformationSettings(SettingsDocument(text), error);
}
std::optional<RemoteServicesSettings> parseRemoteServicesSettings(const std::string& text,
                                                                  std::string* error) {
    return parseRemoteServicesSettings(SettingsDocument(text), error);
}
std::optional<ProductSettings> parseProductSettings(const std::string& text, std::string* error) {
    return parseProductSettings(SettingsDocument(text), error);
}

std::optional<StorageSettings> parseStorageSettings(const SettingsDocument& document,
                                                    const std::filesystem::path& baseFolder,
                                                    std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "storage", found, error)) {
        return std::nullopt;
    }
    StorageSettings s;
    // An absent section is not a mistake. The defaults go back as they are, without passing
    // through the endpoint resolution below.
    if (!found) {
        return s;
    }
    const auto& section = *found;
    // The file states the pump budget in milliseconds and the struct holds seconds. Seeding the
    // variable from the default lets an absent field survive the conversion back: a default of
    // 0.002 becomes 2 and then 0.002 again, while a 4 in the file gives 0.004.
    double budgetMs = s.pumpBudgetSeconds * 1000.0;
    // The chain stops at the first field that fails, so the error describes the earliest mistake
    // in this order and a later one can't overwrite it.
    const bool ok = readField(section, "endpoint", s.endpoint, error) &&
                    readField(section, "identityPoolId", s.identityPoolId, error) &&
                    readField(section, "identityRegion", s.identityRegion, error) &&
                    readField(section, "storageRegion", s.storageRegion, error) &&
                    readField(section, "transferBufferBytes", s.transferBufferBytes, error) &&
                    readField(section, "pumpBudgetMilliseconds", budgetMs, error) &&
                    readField(section, "maxObjectBytes", s.maxObjectBytes, error) &&
                    readField(section, "connectTimeoutSeconds", s.connectTimeoutSeconds, error);
    if (!ok) {
        return std::nullopt;
    }
    s.pumpBudgetSeconds = budgetMs / 1000.0;
    // Done last, once the endpoint has its final value, so a relative file endpoint is resolved
    // whether it came from the file or from the default.
    s.endpoint = resolveFileEndpoint(s.endpoint, baseFolder);
    return s;
}

std::optional<ReportingSettings> parseReportingSettings(const SettingsDocument& document,
                                                        std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "reporting", found, error)) {
        return std::nullopt;
    }
    ReportingSettings r;
    if (!found) {
        return r;
    }
    const auto& section = *found;
    const char* n = "reporting";
    // The range check stands at the end of the chain, so it runs only after each field has been
    // read with the right type. An absent section returns above and skips it.
    const bool ok = readField(section, "collectorEndpoint", r.collectorEndpoint, error, n) &&
                    readField(section, "screenTrackingCode", r.screenTrackingCode, error, n) &&
                    readField(section, "analyticsAppId", r.analyticsAppId, error, n) &&
                    readField(section, "appEventsAppId", r.appEventsAppId, error, n) &&
                    readField(section, "batchSize", r.batchSize, error, n) &&
                    readField(section, "flushIntervalSeconds", r.flushIntervalSeconds, error, n) &&
                    readField(section, "maxQueuedReports", r.maxQueuedReports, error, n) &&
                    readField(section, "retryFirstSeconds", r.retryFirstSeconds, error, n) &&
                    readField(section, "retryMaxSeconds", r.retryMaxSeconds, error, n) &&
                    readField(section, "connectTimeoutSeconds", r.connectTimeoutSeconds, error, n) &&
                    readField(section, "maxFileBytes", r.maxFileBytes, error, n) && checkReporting(r, error);
    if (!ok) {
        return std::nullopt;
    }
    return r;
}

std::optional<RemoteDatabaseSettings> parseRemoteDatabaseSettings(const SettingsDocument& document,
                                                                  std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "remoteDatabase", found, error)) {
        return std::nullopt;
    }
    RemoteDatabaseSettings r;
    if (!found) {
        return r;
    }
    const char* n = "remoteDatabase";
    const bool ok = readField(*found, "databaseUrl", r.databaseUrl, error, n) &&
                    readField(*found, "accessToken", r.accessToken, error, n) &&
                    readField(*found, "connectTimeoutSeconds", r.connectTimeoutSeconds, error, n);
    if (!ok) {
        return std::nullopt;
    }
    return r;
}

std::optional<InformationSettings> parseInformationSettings(const SettingsDocument& document,
                                                            std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "information", found, error)) {
        return std::nullopt;
    }
    InformationSettings info;
    if (!found) {
        return info;
    }
    const char* n = "information";
    // Starts as an empty list, so a section without credits passes the list check below and yields
    // no entries.
    nlohmann::json credits = nlohmann::json::array();
    if (!readField(*found, "firstContactAddress", info.firstContactAddress, error, n) ||
        !readField(*found, "secondContactAddress", info.secondContactAddress, error, n) ||
        !readField(*found, "credits", credits, error, n)) {
        return std::nullopt;
    }
    // Reading a field as raw JSON accepts a value of whatever type, so readField can't catch a
    // wrong one here and the list check has to be made separately.
    if (!credits.is_array()) {
        fail(error, "information.credits must be a list");
        return std::nullopt;
    }
    for (const auto& item : credits) {
        CreditEntry entry;
        // Must come before the field reads, because readField expects an object.
        if (!item.is_object()) {
            fail(error, "information.credits holds an entry that is not an object");
            return std::nullopt;
        }
        const char* c = "information.credits";
        if (!readField(item, "id", entry.id, error, c) ||
            !readField(item, "name", entry.displayName, error, c) ||
            !readField(item, "address", entry.address, error, c) ||
            !readField(item, "action", entry.action, error, c)) {
            return std::nullopt;
        }
        // Catches both a missing id and one given as an empty text, since an absent field leaves
        // the string empty.
        if (entry.id.empty()) {
            fail(error, "information.credits holds an entry without an id");
            return std::nullopt;
        }
        // Compares with the entries accepted so far, so the second use of an id is the one
        // refused. The match is exact and case-sensitive: "Anna" and "anna" may both appear. One
        // bad entry rejects the whole section, not just that entry.
        for (const auto& earlier : info.credits) {
            if (earlier.id == entry.id) {
                fail(error, "information.credits names \"" + entry.id + "\" twice");
                return std::nullopt;
            }
        }
        info.credits.push_back(std::move(entry));
    }
    return info;
}

std::optional<RemoteDatabaseSettings> readRemoteDatabaseSettings(const std::filesystem::path& settingsFile,
                                                                 std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        return parseRemoteDatabaseSettings(document, error);
    });
}

std::optional<InformationSettings> readInformationSettings(const std::filesystem::path& settingsFile,
                                                           std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        return parseInformationSettings(document, error);
    });
}

std::optional<ReportingSettings> readReportingSettings(const std::filesystem::path& settingsFile,
                                                       std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        return parseReportingSettings(document, error);
    });
}

std::optional<RemoteServicesSettings> parseRemoteServicesSettings(const SettingsDocument& document,
                                                                  std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "remoteServices", found, error)) {
        return std::nullopt;
    }
    RemoteServicesSettings r;
    // The null test comes first, so an absent section skips the read and falls through to the
    // defaults.
    if (found && !readField(*found, "projectId", r.projectId, error, "remoteServices")) {
        return std::nullopt;
    }
    return r;
}

std::optional<RemoteServicesSettings> readRemoteServicesSettings(const std::filesystem::path& settingsFile,
                                                                 std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        return parseRemoteServicesSettings(document, error);
    });
}

std::optional<ProductSettings> parseProductSettings(const SettingsDocument& document, std::string* error) {
    const nlohmann::json* found = nullptr;
    if (!findSection(document, "product", found, error)) {
        return std::nullopt;
    }
    ProductSettings p;
    if (!found) {
        return p;
    }
    if (!readField(*found, "storePageUrl", p.storePageUrl, error, "product")) {
        return std::nullopt;
    }
    if (!p.storePageUrl.empty() && (p.storePageUrl.rfind("https://", 0) != 0 || p.storePageUrl.size() <= 8)) {
        fail(error, "product.storePageUrl must be an https address");
        return std::nullopt;
    }
    if (!readField(*found, "webAddress", p.webAddress, error, "product")) {
        return std::nullopt;
    }
    if (!p.webAddress.empty() && (p.webAddress.rfind("https://", 0) != 0 || p.webAddress.size() <= 8)) {
        fail(error, "product.webAddress must be an https address");
        return std::nullopt;
    }
    return p;
}

std::optional<ProductSettings> readProductSettings(const std::filesystem::path& settingsFile,
                                                   std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        return parseProductSettings(document, error);
    });
}

std::optional<StorageSettings> readStorageSettings(const std::filesystem::path& settingsFile,
                                                   std::string* error) {
    return readSettingsFile(settingsFile, error, [&](const SettingsDocument& document) {
        // The folder of the settings file is the base for relative file endpoints. For
        // "config/settings.json" that is "config"; for a bare file name it is empty, and the path
        // then resolves against the working directory.
        return parseStorageSettings(document, settingsFile.parent_path(), error);
    });
}

} // namespace services::storage
