#include "tests/sim/install/install_support.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace vqr::test {

ChildProcess::Result run_tool(const std::string& tool, const std::vector<std::string>& args) {
    return run_program(bin_dir() / tool, args);
}

void install(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--root", test_root().string(), "install"};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = run_tool("vqrsim", all);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.err, "");
}

std::filesystem::path driver_dir() { return test_root() / "drivers" / kDriver; }
std::filesystem::path install_dir() { return test_root() / "opt" / "vqr3"; }

}  // namespace vqr::test
