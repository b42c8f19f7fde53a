/*
 * Fetches named objects from a configured storage endpoint, either into memory or into a file, and
 * reports the outcome through a callback. The endpoint is judged once at construction, and a
 * refusal is kept until the first read, which throws it. Both public read calls meet in one
 * function that checks the names, builds the address and hands the transfer to the current
 * dispatcher. Bad input throws at once; a failed transfer reaches the callback as a failure. A
 * dispatcher must therefore be attached before a read is started.
 */
#include "services/storage/storage_client.hpp"

#include "curl_library.hpp"
#include "services/storage/errors.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace services::storage {
namespace {

const CurlLibrary& lib() {
    return CurlLibrary::get();
}

// Expects a host already in lower case, since the comparisons are exact. The bracketed form is
// there because curl's URL functions return an IPv6 host with its brackets.
bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string lower(std::string s) {
    // Taking each character as unsigned char matters, because tolower has undefined behaviour for
    // negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trimSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

} // namespace

// Accepts 1 to 255 letters, digits, dots, underscores and hyphens. Slashes and percent signs are
// excluded and "." and ".." refused, so an accepted name is one path segment that needs no
// escaping. A name such as "a..b" is still fine.
bool isPlainObjectName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

StorageClient::Endpoint StorageClient::checkEndpoint(const std::string& endpoint) {
    Endpoint e;
    if (endpoint.empty()) {
        e.refusal = "no storage endpoint is configured";
        return e;
    }
    CURLU* url = lib().url();
    // The flag lets the parser accept schemes curl itself doesn't support, so they get the scheme
    // message below instead of being called invalid addresses.
    const CURLUcode parsed = lib().url_set(url, CURLUPART_URL, endpoint.c_str(), CURLU_NON_SUPPORT_SCHEME);
    char* scheme = nullptr;
    char* host = nullptr;
    if (parsed == CURLUE_OK) {
        lib().url_get(url, CURLUPART_SCHEME, &scheme, 0);
        lib().url_get(url, CURLUPART_HOST, &host, 0);
    }
    // The strings belong to curl, so they are copied before being freed. An address without a host
    // leaves the pointer null, which becomes an empty string.
    const std::string s = scheme ? lower(scheme) : "";
    const std::string h = host ? lower(host) : "";
    lib().free(scheme);
    lib().free(host);
    // Released before the parse result is examined, so the early return below doesn't leak the
    // handle.
    lib().url_cleanup(url);
    if (parsed != CURLUE_OK) {
        e.refusal = "the storage endpoint is not a valid address";
        return e;
    }
    // Set even if the scheme is refused below, so a filled base doesn't mean a usable endpoint; an
    // empty refusal does.
    e.base = trimSlashes(endpoint);
    if (s == "https") {
        e.protocols = "https";
        e.remote = true;
    } else if (s == "http" && isLoopbackHost(h)) {
        e.protocols = "http";
        e.remote = true;
    } else if (s == "file") {
        e.protocols = "file";
    } else if (s == "http") {
        e.refusal = "plain http is only allowed to this machine; use https";
    } else {
        e.refusal = "the storage endpoint must be https, a loopback http address or a file:// folder";
    }
    return e;
}

// The endpoint is checked from the member because the parameter has been moved from, so settings_
// must be declared before endpoint_. A refused endpoint doesn't throw here.
StorageClient::StorageClient(AnonymousIdentityCredentials credentials, StorageSettings settings)
    : credentials_(std::move(credentials)), settings_(std::move(settings)),
      endpoint_(checkEndpoint(settings_.endpoint)) {
    settings_.transferBufferBytes =
        std::clamp<std::size_t>(settings_.transferBufferBytes, kMinTransferBufferBytes, CURL_MAX_READ_SIZE);
}

std::string StorageClient::objectAddress(const std::string& bucketName, const std::string& key) const {
    return endpoint_.base + "/" + bucketName + "/" + key;
}

RequestId StorageClient::getObjectAsync(const std::string& bucketName, const std::string& key,
                                        GetObjectCallback callback) {
    return read(bucketName, key, {}, std::move(callback));
}

RequestId StorageClient::getObjectToFileAsync(const std::string& bucketName, const std::string& key,
                                              const std::filesystem::path& file, GetObjectCallback callback) {
    // An empty path is how read recognises a transfer into memory, so it can't be allowed to slip
    // through as a file target.
    if (file.empty()) {
        throw StorageServiceError("InvalidTarget", "No file was named for the object \"" + key + "\"");
    }
    return read(bucketName, key, file, std::move(callback));
}

RequestId StorageClient::read(const std::string& bucketName, const std::string& key,
                              const std::filesystem::path& file, GetObjectCallback callback) {
    if (!endpoint_.refusal.empty()) {
        throw StorageServiceError("EndpointRefused", endpoint_.refusal);
    }
    std::size_t begin = 0;
    while (true) {
        const std::size_t slash = bucketName.find('/', begin);
        // Each part between slashes is checked on its own: "media/icons" gives "media" and
        // "icons". An empty part is refused, which rules out "a//b", a leading or trailing slash
        // and an empty name.
        const std::string segment =
            bucketName.substr(begin, slash == std::string::npos ? slash : slash - begin);
        if (!isPlainObjectName(segment)) {
            throw StorageServiceError("InvalidBucketName",
                                      "The container name \"" + bucketName + "\" is not valid");
        }
        if (slash == std::string::npos) {
            break;
        }
        begin = slash + 1;
    }
    if (!isPlainObjectName(key)) {
        throw StorageServiceError("InvalidObjectName", "The object key \"" + key + "\" is not valid");
    }
    Dispatcher* dispatcher = Dispatcher::current();
    if (!dispatcher) {
        throw std::runtime_error("The storage client has no per-frame dispatcher attached");
    }
    dispatcher->setPumpBudget(settings_.pumpBudgetSeconds);
    TransferOptions options;
    options.url = objectAddress(bucketName, key);
    options.allowedProtocols = endpoint_.protocols;
    // Redirects are followed for http and https endpoints, not for file ones; the allowed protocol
    // is the endpoint's own scheme.
    options.followRedirects = endpoint_.remote;
    options.bufferBytes = settings_.transferBufferBytes;
    options.maxBytes = settings_.maxObjectBytes;
    options.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
    options.file = file;
    // The callback captures copies and not the client, so it stays valid if the client is
    // destroyed before the transfer ends.
    return dispatcher->start(
        options, [bucketName, key, file, callback = std::move(callback)](TransferOutcome outcome) {
            GetObjectResult result;
            result.bucketName = bucketName;
            result.key = key;
            if (outcome.ok) {
                result.response = std::make_shared<GetObjectResponse>();
                result.response->httpStatus = outcome.httpStatus;
                result.response->responseStream = std::move(outcome.body);
                result.response->file = file;
            } else {
                result.failure = std::move(outcome.failure);
            }
            // An empty callback is allowed; the result is then dropped.
            if (callback) {
                callback(result);
            }
        });
}

void StorageClient::cancel(RequestId id) {
    // Without a current dispatcher this does nothing, whereas starting a read in that state
    // throws.
    if (Dispatcher* d = Dispatcher::current()) {
        d->cancel(id);
    }
}

} // namespace services::storage
