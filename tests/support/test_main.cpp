// Test entry point: gives each test a fresh, private root directory so tests never share
// state and can run in parallel, and an English user whatever the machine's locale. Set
// VQR_KEEP_TEST_ROOT=1 to keep the folders for inspection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace {

class FreshRootListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vqr-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        root_ = tmpl;
        ::setenv("VQR_ROOT", root_.c_str(), 1);
        vqr::test::use_locale(vqr::test::kTestLocale);
    }
    void OnTestEnd(const testing::TestInfo& info) override {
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
