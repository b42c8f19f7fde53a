#pragma once
// Errors raised when a read is issued. A refused read never reaches the network.

#include <stdexcept>
#include <string>

namespace services::storage {

// Refused by the storage service's rules: a bad container or key, an endpoint that is not allowed.
class StorageServiceError : public std::runtime_error {
public:
    StorageServiceError(std::string code, const std::string& message)
        : std::runtime_error(message), code_(std::move(code)) {}
    const std::string& code() const { return code_; }

private:
    std::string code_;
};

// Anything else (no dispatcher attached, the transfer library refused to start) is a
// std::runtime_error.

} // namespace services::storage
