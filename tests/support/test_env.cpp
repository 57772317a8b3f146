#include "tests/support/test_env.h"

#include <stdlib.h>

#include <cstdlib>

namespace vqr::test {

std::filesystem::path test_root() {
    const char* r = std::getenv("VQR_ROOT");
    return r ? std::filesystem::path(r) : std::filesystem::path();
}

std::filesystem::path bin_dir() { return VQR_TEST_BIN_DIR; }
std::filesystem::path lib_dir() { return VQR_TEST_LIB_DIR; }
std::filesystem::path source_dir() { return VQR_TEST_SOURCE_DIR; }

namespace {

constexpr const char* kLocaleNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

}  // namespace

void use_locale(const char* lang) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", lang, 1);
}

ScopedLocale::ScopedLocale(const char* lang) {
    for (const char* name : kLocaleNames) {
        const char* value = std::getenv(name);
        saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
    use_locale(lang);
}

ScopedLocale::~ScopedLocale() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        if (saved_[i]) {
            ::setenv(kLocaleNames[i], saved_[i]->c_str(), 1);
        } else {
            ::unsetenv(kLocaleNames[i]);
        }
    }
}

}  // namespace vqr::test
