// Stand-in language module: answers from the driver's data file; the modules it names are found
// in the language module's own folder, as the driver installs them side by side. A module asked
// for is the one of the user's language: the data file names it under the key followed by "_"
// and the primary language in two hexadecimal digits ("VQR3UIRESModuleI_07" for German), and
// the key alone names the English one, which answers for every language without a module.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/core/user_language.h"
#include "platform/profile/profile.h"
#include "sim/langmod/lmw_abi.h"

#define LMW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;
using vqr::platform::utf16_to_utf8;
using vqr::platform::utf8_to_utf16;

struct Session {
    std::string driver;
    fs::path dataFile;
};

fs::path own_folder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&own_folder), &info) == 0 || !info.dli_fname) return {};
    return fs::path(info.dli_fname).parent_path();
}

std::string read_value(const Session& s, const std::string& section, const std::string& key) {
    return vqr::platform::profile::read_string(s.dataFile, section, key);
}

// Only a plain file name: the data file never sends us outside our folder.
bool plain_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The file name of the module of the user's language in `folder`, else of the English one.
std::string module_name(const Session& s, const std::string& section, const std::string& key, const fs::path& folder) {
    const std::uint16_t language = vqr::platform::primary_lang_id(vqr::platform::user_default_lang_id());
    const std::string own = read_value(s, section, key + vqr::platform::format("_%02X", language));
    if (plain_name(own) && fs::is_regular_file(folder / own)) return own;
    return read_value(s, section, key);
}

// Copies `text` with its terminator into the caller's buffer; 0 when it does not fit.
int answer(const std::string& text, char16_t* buffer, std::uint32_t size) {
    const std::u16string wide = utf8_to_utf16(text);
    if (text.empty() || wide.size() + 1 > size) return 0;
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return 1;
}

bool valid_query(void* handle, const char16_t* section, const char16_t* key, const char16_t* buffer) {
    return handle && section && key && buffer;
}

}  // namespace

LMW_EXPORT int LMWInitialize(int mode, const LMWInitRecord* record, void** handle) {
    try {
        if (mode != 1 || !record || !handle || !record->pszDriverName || !record->pszDataFile ||
            record->nReserved != -1)
            return 0;
        const fs::path dataFile = utf16_to_utf8(record->pszDataFile);
        if (!dataFile.is_absolute() || !fs::is_regular_file(dataFile)) return 0;
        *handle = new Session{utf16_to_utf8(record->pszDriverName), dataFile};
        return 1;
    } catch (...) {
        return 0;
    }
}

LMW_EXPORT int LMWUnInitialize(void* handle) {
    if (!handle) return 0;
    delete static_cast<Session*>(handle);
    return 1;
}

LMW_EXPORT int LMWGetLibraryPath(void* handle, const char16_t* section, const char16_t* key, char16_t* buffer,
                                 std::uint32_t size) {
    try {
        if (!valid_query(handle, section, key, buffer)) return 0;
        const fs::path folder = own_folder();
        if (folder.empty()) return 0;
        const std::string name =
            module_name(*static_cast<Session*>(handle), utf16_to_utf8(section), utf16_to_utf8(key), folder);
        if (!plain_name(name)) return 0;
        return answer((folder / name).string(), buffer, size);
    } catch (...) {
        return 0;
    }
}

LMW_EXPORT int LMWGetInformation(void* handle, const char16_t* section, const char16_t* key, char16_t* buffer,
                                 std::uint32_t size) {
    try {
        if (!valid_query(handle, section, key, buffer)) return 0;
        return answer(read_value(*static_cast<Session*>(handle), utf16_to_utf8(section), utf16_to_utf8(key)), buffer,
                      size);
    } catch (...) {
        return 0;
    }
}
