#pragma once
// The remote key-value database: sets the raw JSON value of a child path, as a REST PUT of the
// JSON body to <database address>/<child path>.json with the access token as a bearer header.
// The embedded default (a file:// address) writes the same bodies as files under a local folder.
//
//   services::remote::RemoteDatabase db(settings);
//   db.SetRawJsonValueAsync("users_EN/" + key, json, [](const SetValueResult& r) {
//       if (!r.ok) { ... r.failure ... }      // main thread, during a frame's dispatch
//   });
//
// A child path is made of plain segments (letters, digits, '_' and '-', separated by '/'), so a
// key that came from outside can never reach another place of the database or of the disk. The
// writes go through the storage client's per-frame dispatcher; the token is never logged and never
// part of an address (the dispatcher logs addresses).

#include "services/storage/dispatcher.hpp"
#include "services/storage/settings.hpp"

#include <functional>
#include <optional>
#include <string>

namespace services::remote {

struct SetValueResult {
    bool ok = false;
    long httpStatus = 0; // 0 for a file:// database
    std::string failure; // why, when it failed (never holds the token)
};

using SetValueCallback = std::function<void(const SetValueResult&)>;

class RemoteDatabase {
public:
    explicit RemoteDatabase(storage::RemoteDatabaseSettings settings);

    // Starts the write; the callback comes on the main thread once it is done. Refused at once
    // (nullopt, no callback, `refusal` says why) for a child path that is not plain, a value that
    // is not JSON, an address that is not allowed or no dispatcher attached.
    std::optional<storage::RequestId> SetRawJsonValueAsync(const std::string& childPath,
                                                           const std::string& jsonValue,
                                                           SetValueCallback callback,
                                                           std::string* refusal = nullptr);

    // The address a write to the child path goes to (without any credential).
    std::string childAddress(const std::string& childPath) const;
    // Empty when the database address is usable; otherwise why not.
    const std::string& refusal() const { return refusal_; }
    bool isLocal() const { return protocols_ == "file"; }

    // The settings the launcher read from the deployment settings (defaults until then).
    static void setDeploymentSettings(storage::RemoteDatabaseSettings settings);
    static const storage::RemoteDatabaseSettings& deploymentSettings();

private:
    storage::RemoteDatabaseSettings settings_;
    std::string base_; // without a trailing '/'
    std::string localFolder_;
    std::string protocols_;
    std::string refusal_;
};

// A child path that a write may take: 1 to 32 plain segments of 1 to 128 characters.
bool isPlainChildPath(const std::string& childPath);

} // namespace services::remote
