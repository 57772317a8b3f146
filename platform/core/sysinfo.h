#pragma once
// Operating-system facts as the system's version tests expect them.
#include <cstdint>

namespace vqr::platform {

struct OsVersion {
    bool ntFamily;  // always true here: the Windows 9x branches never run
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
};

// NT family, version 10.0, so every "NT, version 5 or later" branch is taken.
OsVersion os_version();

// True only for a 32-bit build running on a 64-bit kernel.
bool is_wow64();

// True when the user's system uses a double-byte character set code page; never here (UTF-8).
bool is_dbcs_system();

}  // namespace vqr::platform
