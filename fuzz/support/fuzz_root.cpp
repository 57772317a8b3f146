/*
 * Points VQR_ROOT at an emptied root folder under the working directory, so targets share no
 * state.
 */
#include "fuzz/support/fuzz_root.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/root.h"

namespace vqr::fuzz {

void use_root_in_working_directory() {
    const std::filesystem::path root = std::filesystem::current_path() / "root";
    std::filesystem::remove_all(root);
    ::setenv("VQR_ROOT", root.c_str(), 1);
    if (platform::report_root_problem("fuzz")) std::abort();
}

}  // namespace vqr::fuzz
