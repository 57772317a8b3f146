#include "tests/support/test_env.h"

#include <cstdlib>

namespace vqr::test {

std::filesystem::path test_root() {
    const char* r = std::getenv("VQR_ROOT");
    return r ? std::filesystem::path(r) : std::filesystem::path();
}

std::filesystem::path bin_dir() { return VQR_TEST_BIN_DIR; }
std::filesystem::path lib_dir() { return VQR_TEST_LIB_DIR; }
std::filesystem::path source_dir() { return VQR_TEST_SOURCE_DIR; }

}  // namespace vqr::test
