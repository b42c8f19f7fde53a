#include "services/remote/remote_database.hpp"

#include "../storage/curl_library.hpp"
#include "engine/platform.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace services::remote {
namespace {

constexpr std::size_t kMaxSegments = 32;
constexpr std::size_t kMaxSegmentLength = 128;
constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024; // the server echoes the value; nothing larger

// Dots are not among the allowed characters, so a segment cannot be ".." and climb out of the
// folder. The cast is needed because isalnum is undefined for negative char values.
bool isPlainSegment(const std::string& s) {
    return !s.empty() && s.size() <= kMaxSegmentLength && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

// A local path as it goes into a file:// address.
std::string percentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        // Works byte by byte and keeps slashes as separators. A space is 0x20, so its halves 2 and
        // 0 are looked up in hex and give %20.
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The scheme and host of an address, through libcurl's parser; false when it is not an address.
bool schemeAndHost(const std::string& address, std::string& scheme, std::string& host) {
    const auto& lib = storage::CurlLibrary::get();
    CURLU* url = lib.url();
    // The flag lets the parser accept schemes that libcurl cannot transfer, so the constructor can
    // refuse them for their scheme rather than as invalid addresses.
    const bool parsed =
        lib.url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (parsed) {
        char* s = nullptr;
        char* h = nullptr;
        // A part that is missing leaves its pointer null and becomes an empty string. Strings that
        // are returned belong to the caller and go back through the library's own free.
        lib.url_get(url, CURLUPART_SCHEME, &s, 0);
        lib.url_get(url, CURLUPART_HOST, &h, 0);
        scheme = s ? lower(s) : "";
        host = h ? lower(h) : "";
        lib.free(s);
        lib.free(h);
    }
    lib.url_cleanup(url);
    return parsed;
}

storage::RemoteDatabaseSettings& deployment() {
    static storage::RemoteDatabaseSettings settings;
    return settings;
}

} // namespace

// "a/b" passes, while "", "/a", "a/" and "a//b" fail because each holds an empty segment. A path
// may have 32 segments; the 33rd fails.
bool isPlainChildPath(const std::string& childPath) {
    std::size_t segments = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t slash = childPath.find('/', begin);
        const std::string segment =
            childPath.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (!isPlainSegment(segment) || ++segments > kMaxSegments) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        begin = slash + 1;
    }
}

void RemoteDatabase::setDeploymentSettings(storage::RemoteDatabaseSettings settings) {
    deployment() = std::move(settings);
}

const storage::RemoteDatabaseSettings& RemoteDatabase::deploymentSettings() {
    return deployment();
}

RemoteDatabase::RemoteDatabase(storage::RemoteDatabaseSettings settings) : settings_(std::move(settings)) {
    std::string address = settings_.databaseUrl;
    // childAddress() adds the slash itself, so trailing ones would be doubled.
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    const std::string filePrefix = "file://";
    // A line break in the token would end the Authorization header and start another.
    const bool tokenIsText = std::none_of(settings_.accessToken.begin(), settings_.accessToken.end(),
                                          [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!tokenIsText) {
        refusal_ = "the remote database's access token holds control characters"; // one header only
    } else if (address.empty()) {
        refusal_ = "no remote database address is configured";
    } else if (lower(address.substr(0, filePrefix.size())) == filePrefix) {
        std::filesystem::path folder = address.substr(filePrefix.size());
        if (folder.is_relative()) {
            folder = engine::Platform::persistentDataPath() / folder;
        }
        // Resolves "." and ".." in the text alone, without touching the disk. The loop after it
        // stops at one character, so the root folder stays "/".
        localFolder_ = folder.lexically_normal().generic_string();
        while (localFolder_.size() > 1 && localFolder_.back() == '/') {
            localFolder_.pop_back();
        }
        // The folder is kept in two forms: plain in localFolder_ for making directories, and
        // encoded in base_ for libcurl.
        base_ = filePrefix + percentEncodePath(localFolder_);
        protocols_ = "file";
    } else {
        std::string scheme, host;
        if (!schemeAndHost(address, scheme, host)) {
            refusal_ = "the remote database address is not a valid address";
        } else if (scheme == "https" || (scheme == "http" && isLoopbackHost(host))) {
            base_ = address;
            // Handed to each transfer as the only protocol it may use.
            protocols_ = scheme;
        } else if (scheme == "http") {
            refusal_ = "plain http is only allowed to this machine; use https";
        } else {
            refusal_ =
                "the remote database address must be https, a loopback http address or a file:// folder";
        }
    }
}

// The child path "players/7" becomes base_ followed by "/players/7.json". It goes in unencoded,
// which works because isPlainChildPath() has already limited its characters.
std::string RemoteDatabase::childAddress(const std::string& childPath) const {
    return base_ + "/" + childPath + ".json";
}

std::optional<storage::RequestId> RemoteDatabase::SetRawJsonValueAsync(const std::string& childPath,
                                                                       const std::string& jsonValue,
                                                                       SetValueCallback callback,
                                                                       std::string* refusal) {
    // A call turned down here returns nullopt and does not run the callback; the reason goes to
    // the caller only if a string was passed for it.
    const auto refuse = [&](std::string why) -> std::optional<storage::RequestId> {
        if (refusal) {
            *refusal = std::move(why);
        }
        return std::nullopt;
    };
    if (!refusal_.empty()) {
        return refuse(refusal_);
    }
    if (!isPlainChildPath(childPath)) {
        return refuse("the child path is not made of plain names");
    }
    // Only checks the syntax; the text is sent just as it was given.
    if (!nlohmann::json::accept(jsonValue)) {
        return refuse("the value is not JSON");
    }
    // Asked for on each call, so a dispatcher attached after this object was made is found too.
    storage::Dispatcher* dispatcher = storage::Dispatcher::current();
    if (!dispatcher) {
        return refuse("the remote database has no per-frame dispatcher attached");
    }
    storage::TransferOptions options;
    options.url = childAddress(childPath);
    options.allowedProtocols = protocols_;
    options.followRedirects = false; // a write goes where it was sent, with its token, or fails
    options.maxBytes = kMaxAnswerBytes;
    options.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
    options.requestBody = jsonValue;
    options.requestContentType = "application/json";
    options.put = true;
    if (isLocal()) {
        // libcurl writes the file but makes no folders.
        std::error_code ec;
        // For "scores/ann" this makes the folder "scores", where ann.json will be written. Folders
        // that already exist are no error.
        std::filesystem::create_directories(
            std::filesystem::path(localFolder_ + "/" + childPath).parent_path(), ec);
        if (ec) {
            return refuse("cannot make the database folder: " + ec.message());
        }
    } else if (!settings_.accessToken.empty()) {
        options.requestHeaders.push_back("Authorization: Bearer " + settings_.accessToken);
    }
    try {
        // The callback moves into the listener, which may run after this call has returned. If
        // start() throws, the exception's text becomes the refusal.
        return dispatcher->start(options, [callback = std::move(callback)](storage::TransferOutcome outcome) {
            SetValueResult result;
            result.ok = outcome.ok;
            result.httpStatus = outcome.httpStatus;
            result.failure = std::move(outcome.failure);
            if (callback) {
                callback(result);
            }
        });
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
}

} // namespace services::remote
