// Test entry point: gives each test a fresh, private root directory so tests never share
// state and can run in parallel, and an English user whatever the machine's locale. Set
// VQR_KEEP_TEST_ROOT=1 to keep the folders for inspection.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace {

// Programs the test started that still run in its root (pop-ups of stand-ins waiting for a user,
// for one) end with the test: a process whose environment names the root is killed.
void end_programs_in(const std::string& root) {
    const std::string needle = "VQR_ROOT=" + root;
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name == self) continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environ, variable, '\0');) {
            if (variable != needle) continue;
            ::kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
            break;
        }
    }
}

class FreshRootListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vqr-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        root_ = tmpl;
        ::setenv("VQR_ROOT", root_.c_str(), 1);
        vqr::test::use_locale(vqr::test::kTestLocale);
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        end_programs_in(root_);
        const char* keep = std::getenv("VQR_KEEP_TEST_ROOT");
        if (!(keep && *keep == '1') && info.result()->Passed()) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
    std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshRootListener);
    return RUN_ALL_TESTS();
}
