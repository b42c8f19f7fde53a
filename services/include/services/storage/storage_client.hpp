#pragma once
// The object-storage client: anonymous asynchronous reads of one object at a time.
//
//   StorageClient client(credentials, settings);
//   client.getObjectAsync("prefix/package-id", "file.pck", [](const GetObjectResult& r) {
//       if (r.response && r.response->responseStream) { ... }   // main thread, during a frame
//   });
//
// The object sits at endpoint/container/key. Container segments and the key are plain names
// (letters, digits, '.', '_', '-'), so a read can never leave the bucket. An HTTP error status, a
// refused connection, a reset or a truncated body gives a result without a response. Issuing a
// read throws StorageServiceError (bad names, endpoint not allowed) or std::runtime_error (no
// dispatcher attached).

#include "services/storage/credentials.hpp"
#include "services/storage/dispatcher.hpp"
#include "services/storage/settings.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace services::storage {

struct GetObjectResponse {
    long httpStatus = 0;                         // 0 for a file:// bucket
    std::shared_ptr<std::string> responseStream; // the whole body (null when read to a file)
    std::filesystem::path file;                  // where the body was written, if it was
};

struct GetObjectResult {
    std::string bucketName;
    std::string key;
    std::shared_ptr<GetObjectResponse> response; // null when the read failed
    std::string failure;                         // why, when it failed
};

using GetObjectCallback = std::function<void(const GetObjectResult&)>;

class StorageClient {
public:
    StorageClient(AnonymousIdentityCredentials credentials, StorageSettings settings);

    RequestId getObjectAsync(const std::string& bucketName, const std::string& key,
                             GetObjectCallback callback);
    // The same read with the body written to `file` as it arrives, on the transfer thread (under
    // a temporary name, synced and renamed into place once whole; nothing is left on failure).
    RequestId getObjectToFileAsync(const std::string& bucketName, const std::string& key,
                                   const std::filesystem::path& file, GetObjectCallback callback);
    void cancel(RequestId id);

    // The address a read would use (also the start of its registry key).
    std::string objectAddress(const std::string& bucketName, const std::string& key) const;

    const StorageSettings& settings() const { return settings_; }
    const AnonymousIdentityCredentials& credentials() const { return credentials_; }
    const std::string& region() const { return settings_.storageRegion; }

private:
    struct Endpoint {
        std::string base; // without a trailing '/'
        std::string protocols;
        bool remote = false;
        std::string refusal; // non-empty: not allowed, and why
    };
    static Endpoint checkEndpoint(const std::string& endpoint);
    RequestId read(const std::string& bucketName, const std::string& key, const std::filesystem::path& file,
                   GetObjectCallback callback);

    AnonymousIdentityCredentials credentials_;
    StorageSettings settings_;
    Endpoint endpoint_;
};

// Plain object and container-segment names: what a read may contain.
bool isPlainObjectName(const std::string& name);

} // namespace services::storage
