/*
 * Returns fixed version facts. Only is_wow64 asks the system, and only in a 32-bit build, where it
 * looks for "64" in uname's machine name.
 */
#include "platform/core/sysinfo.h"

#include <sys/utsname.h>

#include <cstring>

namespace vqr::platform {

OsVersion os_version() { return OsVersion{true, 10, 0, 19045}; }

bool is_wow64() {
    if constexpr (sizeof(void*) == 8) {
        return false;
    } else {
        utsname u{};
        if (::uname(&u) != 0) return false;
        return std::strstr(u.machine, "64") != nullptr;
    }
}

bool is_dbcs_system() { return false; }

}  // namespace vqr::platform
