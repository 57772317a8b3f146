// Target keys made by several processes at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "platform/core/format.h"
#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

// 300 entries give names P0000000000000000 through P0000000000000299.
constexpr int kOtherEntries = 300;
// Four children race for each port, and exactly one of them is expected to create its key.
constexpr int kProcesses = 4;

// Entries of other ports, so that looking through the list takes a while.
void FillPortList() {
    const auto fill = [] {
        for (int i = 0; i < kOtherEntries; ++i) {
            const std::string strPath = platform::format("%s\\P%016u", TargetListPath(TARGET_KLN), i);
            // The first failed write ends the loop with ERROR_CANTWRITE, the result the assertion
            // after transact compares against ERROR_SUCCESS.
            if (!RegistryKey(HKEY_CURRENT_USER, strPath, true).writeString("Name", platform::format("OTHER%03d", i)))
                return platform::reg::ERROR_CANTWRITE;
        }
        return platform::reg::ERROR_SUCCESS;
    };
    ASSERT_EQ(platform::reg::transact(platform::reg::Hive::CurrentUser, fill), platform::reg::ERROR_SUCCESS);
}

// Returns the paths of all KLN entries whose Name equals strName exactly, walking subkeys until
// enumSubkey gives an empty name.
std::vector<std::string> EntriesNamed(std::string_view strName) {
    std::vector<std::string> found;
    const RegistryKey cList(HKEY_CURRENT_USER, TargetListPath(TARGET_KLN));
    for (std::uint32_t i = 0;; ++i) {
        const std::string strSubkey = cList.enumSubkey(i);
        if (strSubkey.empty()) break;
        const std::string strPath = std::string(TargetListPath(TARGET_KLN)) + "\\" + strSubkey;
        if (RegistryKey(HKEY_CURRENT_USER, strPath).readString("Name") == strName) found.push_back(strPath);
    }
    return found;
}

TEST(TargetKeyProcesses, ProcessesStartedTogetherMakeOneKeyPerPort) {
    FillPortList();
    const std::string gate = (test::test_root() / "gate").string();
    const int fd = ::open(gate.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (const char* port : {"USB101", "USB102", "USB103"}) {
        // The exclusive lock is held before any child starts, so every child's shared lock blocks
        // until it is released; each child prints ready before it blocks.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        std::vector<std::unique_ptr<test::ChildProcess>> children;
        for (int i = 0; i < kProcesses; ++i) {
            children.push_back(std::make_unique<test::ChildProcess>(test::bin_dir() / "vqr_ensure_target_child",
                                                                    std::vector<std::string>{gate, port}));
            ASSERT_EQ(children.back()->read_line(), "ready");
        }
        // Every child is at the gate: opening it lets them all go at once.
        ASSERT_EQ(::flock(fd, LOCK_UN), 0);
        int iCreated = 0;
        for (auto& child : children) {
            const auto r = child->finish();
            EXPECT_EQ(r.exit_code, 0) << r.err;
            // Each child prints "<result> <created> <path>", so " 1 " marks the child that created
            // the key.
            if (r.out.find(" 1 ") != std::string::npos) ++iCreated;
        }
        EXPECT_EQ(EntriesNamed(port).size(), 1u) << port;
        EXPECT_EQ(iCreated, 1) << port;
    }
    ::close(fd);
    // The filler entries come through the races untouched.
    EXPECT_EQ(EntriesNamed("OTHER000").size(), 1u);
}

}  // namespace
}  // namespace vqr
