#pragma once
// Where the package bucket lives and how the storage client talks to it. Read from the deployment
// settings file shipped beside the application; nothing here is a secret.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services::storage {

// A settings file's text, parsed once; every section is read from it (a text that is not JSON
// stays so, and each section reports it).
class SettingsDocument {
public:
    explicit SettingsDocument(const std::string& text);
    ~SettingsDocument();
    const nlohmann::json& json() const { return *json_; }

private:
    std::unique_ptr<nlohmann::json> json_;
};

struct StorageSettings {
    // "file:///abs/folder" (a relative path after "file://" is taken from the settings file's folder),
    // "https://host[:port][/base]", or "http://" to a loopback address only.
    std::string endpoint;
    // Carried for a deployment that signs its requests; reads are anonymous for now.
    std::string identityPoolId;
    std::string identityRegion = "us-east-1";
    std::string storageRegion = "us-east-1";
    // libcurl's receive buffer on the transfer thread; large means fewer, bigger writes.
    std::size_t transferBufferBytes = 512 * 1024;
    // On the virtual clock (headless), how long a frame may wait for a completion after the
    // transfer thread's pass; frames on the real clock never wait.
    double pumpBudgetSeconds = 0.004;
    // A body larger than this is a failed read (protects memory against a misbehaving server).
    std::uint64_t maxObjectBytes = std::uint64_t{1} << 30;
    long connectTimeoutSeconds = 20;
};

inline constexpr std::size_t kMinTransferBufferBytes = 100 * 1024;

// Reads the "storage" section of a settings file. Missing fields keep their defaults; a file that
// is missing, unreadable or malformed gives nullopt and error says why.
std::optional<StorageSettings> readStorageSettings(const std::filesystem::path& settingsFile,
                                                   std::string* error = nullptr);
// Same, from the text of the file; relative file:// folders are taken from baseFolder.
std::optional<StorageSettings> parseStorageSettings(const std::string& text,
                                                    const std::filesystem::path& baseFolder,
                                                    std::string* error = nullptr);

// Usage reporting: the accounts of the three services and, when an endpoint is named, the
// collector that receives the reports in batches. Nothing here is a secret either.
struct ReportingSettings {
    // "https://host[:port]/path", or "http://" to a loopback address only; empty: reports stay in
    // the data folder's report file.
    std::string collectorEndpoint;
    std::string screenTrackingCode;
    std::string analyticsAppId;
    std::string appEventsAppId;
    std::size_t batchSize = 20;
    double flushIntervalSeconds = 30;   // a smaller batch goes after this long
    std::size_t maxQueuedReports = 500; // the oldest are dropped beyond this
    double retryFirstSeconds = 5;       // doubled after each failure ...
    double retryMaxSeconds = 600;       // ... up to this
    long connectTimeoutSeconds = 10;
    std::uint64_t maxFileBytes = 1024 * 1024; // the report file is rotated past this
};

// Reads the "reporting" section, as readStorageSettings reads "storage". Out-of-range numbers
// (a zero batch, a negative interval) are refused with a reason.
std::optional<ReportingSettings> readReportingSettings(const std::filesystem::path& settingsFile,
                                                       std::string* error = nullptr);
std::optional<ReportingSettings> parseReportingSettings(const std::string& text,
                                                        std::string* error = nullptr);

// The remote key-value database the newsletter writes its contacts to.
struct RemoteDatabaseSettings {
    // "https://host[:port][/base]", "http://" to a loopback address only, or "file://folder" (a
    // relative folder is taken from the data folder: the embedded default keeps its records there).
    std::string databaseUrl = "file://remote-database";
    // Sent as a bearer token with every write; a secret, so it is never logged.
    std::string accessToken;
    long connectTimeoutSeconds = 10;
};

// Reads the "remoteDatabase" section, as readStorageSettings reads "storage".
std::optional<RemoteDatabaseSettings> readRemoteDatabaseSettings(const std::filesystem::path& settingsFile,
                                                                 std::string* error = nullptr);
std::optional<RemoteDatabaseSettings> parseRemoteDatabaseSettings(const std::string& text,
                                                                  std::string* error = nullptr);

// One credit of the information scene: which slot of the scene it fills, what it shows, the page
// it opens and the action text its click is reported with.
struct CreditEntry {
    std::string id;
    std::string displayName;
    std::string address;
    std::string action;
};

// The information scene's credits and the makers' two contact addresses.
struct InformationSettings {
    std::vector<CreditEntry> credits;
    std::string firstContactAddress;
    std::string secondContactAddress;
};

// Reads the "information" section. A credit without an id, or two with the same id, is refused.
std::optional<InformationSettings> readInformationSettings(const std::filesystem::path& settingsFile,
                                                           std::string* error = nullptr);
std::optional<InformationSettings> parseInformationSettings(const std::string& text,
                                                            std::string* error = nullptr);

// The remote services: the project they belong to (their database is "remoteDatabase" above).
struct RemoteServicesSettings {
    std::string projectId; // letters, digits, '-' and '_', e.g. "ulo-local"
};

// Reads the "remoteServices" section; an absent section gives no project (the remote services then
// report their dependencies missing).
std::optional<RemoteServicesSettings> readRemoteServicesSettings(const std::filesystem::path& settingsFile,
                                                                 std::string* error = nullptr);
std::optional<RemoteServicesSettings> parseRemoteServicesSettings(const std::string& text,
                                                                  std::string* error = nullptr);

// The product's own addresses.
struct ProductSettings {
    std::string storePageUrl; // https only; where "Rate" in the rating prompt takes the person
    std::string webAddress;   // https only; the product's own page, shared with its text
};

// Reads the "product" section; an address that is not https is refused with a reason.
std::optional<ProductSettings> readProductSettings(const std::filesystem::path& settingsFile,
                                                   std::string* error = nullptr);
std::optional<ProductSettings> parseProductSettings(const std::string& text, std::string* error = nullptr);

// Same, from a document parsed once.
std::optional<StorageSettings> parseStorageSettings(const SettingsDocument& document,
                                                    const std::filesystem::path& baseFolder,
                                                    std::string* error = nullptr);
std::optional<ReportingSettings> parseReportingSettings(const SettingsDocument& document,
                                                        std::string* error = nullptr);
std::optional<RemoteDatabaseSettings> parseRemoteDatabaseSettings(const SettingsDocument& document,
                                                                  std::string* error = nullptr);
std::optional<InformationSettings> parseInformationSettings(const SettingsDocument& document,
                                                            std::string* error = nullptr);
std::optional<RemoteServicesSettings> parseRemoteServicesSettings(const SettingsDocument& document,
                                                                  std::string* error = nullptr);
std::optional<ProductSettings> parseProductSettings(const SettingsDocument& document,
                                                    std::string* error = nullptr);

// A settings file read and parsed once, so that each section above comes from the same document
// (the launcher reads six of them at start-up). A mistake names the file, as the read functions do.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path file);
    const std::filesystem::path& path() const { return file_; }

    // parse: one of the parse functions above, given the document (and the error).
    template <class Parse>
    auto section(std::string* error, Parse parse) const
        -> decltype(parse(std::declval<const SettingsDocument&>())) {
        if (!document_) {
            if (error) {
                *error = "cannot read " + file_.string() + ": " + why_;
            }
            return std::nullopt;
        }
        auto settings = parse(*document_);
        if (!settings && error) {
            *error = file_.string() + ": " + *error;
        }
        return settings;
    }

private:
    std::filesystem::path file_;
    std::optional<SettingsDocument> document_;
    std::string why_;
};

} // namespace services::storage
