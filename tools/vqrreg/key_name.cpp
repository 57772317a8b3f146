/*
 * Converts between the text form of a key name, a hive name with an optional backslash and path,
 * and a hive plus path. The hive name is matched in any case against a fixed table of long and
 * short spellings.
 */
#include "tools/vqrreg/key_name.h"

#include "platform/core/text.h"
#include "tools/vqrreg/errors.h"

namespace vqr::tools::vqrreg {

using platform::reg::Hive;

namespace {

const struct {
    const char* name;
    Hive hive;
} kHiveNames[] = {
    {"HKEY_CURRENT_USER", Hive::CurrentUser},
    {"HKCU", Hive::CurrentUser},
    {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
    {"HKLM", Hive::LocalMachine},
};

}  // namespace

KeyName parse_key_name(std::string_view text) {
    const std::size_t cut = text.find('\\');
    const std::string_view root = text.substr(0, cut);
    // Text without a backslash, such as "HKLM", gives an empty path, which stands for the hive
    // itself. Only the first backslash splits the text, so "HKCU\a\b" gives the path "a\b".
    const std::string_view path = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    for (const auto& h : kHiveNames)
        if (platform::equals_nocase(root, h.name)) return KeyName{h.hive, std::string(path)};
    throw ToolError("invalid key name \"" + std::string(text) +
                    "\": it must begin with HKEY_CURRENT_USER (HKCU) or HKEY_LOCAL_MACHINE (HKLM)");
}

std::string full_key_name(Hive hive, std::string_view path) {
    std::string name = hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    if (!path.empty()) name += "\\" + std::string(path);
    return name;
}

}  // namespace vqr::tools::vqrreg
