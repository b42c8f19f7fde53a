#pragma once
// The state of one half of a package. In memory only: every run starts at E_NONE.

#include <cstdint>

namespace content {

enum class DlcState : std::int32_t {
    E_READY = 0,   // on the device, and its bundle (if any) is open
    E_LOADING = 1, // a download was started and has not ended
    E_NONE = 2,    // not found present: never looked for, failed, stopped, reset or deleted
};

} // namespace content
