#pragma once
// Calling convention of the driver's language module: four C entry points that tell which
// resource module the driver's user interface uses. Texts are UTF-16; sizes count UTF-16 units
// including the terminating null. Every entry point answers 1 for success and 0 for failure.
#include <cstdint>

extern "C" {

// What LMWInitialize is told about the driver.
struct LMWInitRecord {
    const char16_t* pszDriverName;
    const char16_t* pszDataFile;  // the driver's data file, a full path
    std::int32_t nReserved;       // always -1
};

// mode must be 1; the handle is given back to the other entry points and freed by LMWUnInitialize.
using LMWInitializeFn = int(int mode, const LMWInitRecord* record, void** handle);
using LMWUnInitializeFn = int(void* handle);
// The full path of the module named by `key` in `section` of the data file, for the user's
// language.
using LMWGetLibraryPathFn = int(void* handle, const char16_t* section, const char16_t* key, char16_t* buffer,
                                std::uint32_t size);
// The text of `key` in `section` of the data file, as it stands.
using LMWGetInformationFn = int(void* handle, const char16_t* section, const char16_t* key, char16_t* buffer,
                                std::uint32_t size);
}
