/*
 * Turns registry result codes into short English text for error messages, and a code without its
 * own text into a message carrying its number.
 */
#include "tools/vqrreg/errors.h"

#include "platform/core/format.h"
#include "platform/registry/registry.h"

namespace vqr::tools::vqrreg {

std::string registry_error_text(long result) {
    using namespace platform::reg;
    static const struct {
        long result;
        const char* text;
    } kTexts[] = {
        {ERROR_FILE_NOT_FOUND, "the key or value does not exist"},
        {ERROR_ACCESS_DENIED, "access denied"},
        {ERROR_INVALID_PARAMETER, "invalid name (key names are 1 to 255 characters, keys at most 512 levels deep)"},
        {ERROR_CANTREAD, "the registry database could not be read"},
        {ERROR_CANTWRITE, "the registry database could not be written"},
        {ERROR_KEY_DELETED, "the key was deleted meanwhile"},
    };
    for (const auto& t : kTexts)
        if (t.result == result) return t.text;
    // A code not in the table, such as 1234, gives "registry error 1234".
    return platform::format("registry error %ld", result);
}

}  // namespace vqr::tools::vqrreg
