#pragma once
// Anonymous identity credentials from an identity pool. Reads are anonymous; the pool and its
// region are kept so that a deployment that signs its requests has them at hand.

#include <string>
#include <utility>

namespace services::storage {

class AnonymousIdentityCredentials {
public:
    AnonymousIdentityCredentials(std::string identityPoolId, std::string region)
        : identityPoolId_(std::move(identityPoolId)), region_(std::move(region)) {}
    const std::string& identityPoolId() const { return identityPoolId_; }
    const std::string& region() const { return region_; }

private:
    std::string identityPoolId_;
    std::string region_;
};

} // namespace services::storage
