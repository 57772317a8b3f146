// Stands in for a driver's language module. It answers "VQR3UIRESModuleI" from the driver data
// file named at initialisation and logs every call to <root>/langmod.calls, so tests see the
// order of use. Built twice: VQR_LANGMOD_FAIL makes LMWInitialize refuse.
#include <string>

#include "foundation/profile/language_module.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"

namespace {

// One Session is created per successful LMWInitialize and freed by LMWUnInitialize; it keeps the
// data file path as UTF-8.
struct Session {
    std::string dataFile;
};

// Rereads the whole log and writes it back with one more line, so entries keep their call order
// across loads of the module.
void log_call(const char* name) {
    const auto file = vqr::platform::root_dir() / "langmod.calls";
    const std::string text = vqr::platform::read_file(file).value_or(std::string()) + name + "\n";
    vqr::platform::write_file(file, text);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int LMWInitialize(int mode, const LMW_INIT_RECORD* record,
                                                                      void** handle) {
    log_call("LMWInitialize");
#ifdef VQR_LANGMOD_FAIL
    (void)mode;
    (void)record;
    (void)handle;
    return 0;
#else
    // Refuses unless the mode is initialise, the reserved field is -1 and both pointers are given;
    // a refusal leaves *handle unset.
    if (mode != LMW_MODE_INITIALIZE || record == nullptr || record->iReserved != -1 || handle == nullptr) return 0;
    *handle = new Session{vqr::platform::utf16_to_utf8(record->pszDataFile)};
    return 1;
#endif
}

extern "C" __attribute__((visibility("default"))) int LMWUnInitialize(void* handle) {
    log_call("LMWUnInitialize");
    delete static_cast<Session*>(handle);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int LMWGetLibraryPath(void* handle, const char16_t* section,
                                                                          const char16_t* key, char16_t* buffer,
                                                                          std::uint32_t size) {
    log_call("LMWGetLibraryPath");
    const auto* session = static_cast<const Session*>(handle);
    const std::u16string path = vqr::platform::utf8_to_utf16(vqr::platform::profile::read_string(
        session->dataFile, vqr::platform::utf16_to_utf8(section), vqr::platform::utf16_to_utf8(key)));
    // Answers 0 for an absent or empty value, or when the path plus its terminator does not fit;
    // with size 10, at most 9 characters are accepted.
    if (path.empty() || path.size() + 1 > size) return 0;
    path.copy(buffer, path.size());
    buffer[path.size()] = u'\0';
    return 1;
}

// Always answers 0.
extern "C" __attribute__((visibility("default"))) int LMWGetInformation(void*, std::uint32_t, void*, std::uint32_t) {
    return 0;
}
