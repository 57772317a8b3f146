#pragma once
// Full key names as people write them: a hive name, then the path, e.g. HKCU\Software\Kalmo.
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace vqr::tools::vqrreg {

struct KeyName {
    platform::reg::Hive hive;
    std::string path;  // below the hive; empty for the hive itself
};

// Accepts HKEY_CURRENT_USER / HKCU and HKEY_LOCAL_MACHINE / HKLM in any case. Throws ToolError.
KeyName parse_key_name(std::string_view text);

// "HKEY_CURRENT_USER" or "HKEY_CURRENT_USER\path".
std::string full_key_name(platform::reg::Hive hive, std::string_view path);

}  // namespace vqr::tools::vqrreg
