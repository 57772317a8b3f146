// The job follower that `vqrsim job PRINTER add` starts in the background: while the job prints
// it holds the printer's marking shared memory and stores the printer's rendered status reply as
// a new status; once the job has ended the memory is gone and the follower has exited.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "link/detail_tw_status.h"
#include "link/status_registry.h"
#include "platform/kernel/shared_memory.h"
#include "platform/process/process.h"
#include "sim/printer/state_store.h"
#include "sim/printer/status_render.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using std::chrono::milliseconds;
namespace printer = sim::printer;

constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr std::uint32_t kWaitMs = 10000;

template <class Pred>
bool eventually(Pred pred, milliseconds limit = milliseconds(kWaitMs)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

void vqrsim(const std::vector<std::string>& args) {
    const auto r = test::run_program(test::bin_dir() / "vqrsim", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.err, "");
}

// The follower's process id, kept in the first bytes of the memory; nullopt without the memory.
std::optional<std::uint32_t> follower_pid() {
    const auto mapping = platform::SharedMemory::open(MonitorMapName(kPrinter));
    if (!mapping) return std::nullopt;
    const auto view = mapping->map(0, sizeof(std::uint32_t));
    if (!view) return std::nullopt;
    std::uint32_t pid = 0;
    std::memcpy(&pid, view->data(), sizeof pid);
    return pid;
}

// The reply the printer renders on the channel stored beside it.
std::string rendered_on(std::uint32_t channelId) {
    const auto state = printer::load_printer(1, kPrinter);
    if (!state) return {};
    for (const auto& c : printer::effective_channels(*state))
        if (c.id == channelId) return printer::render_status(*state, printer::reply_form(c));
    return {};
}

// The target key holds the printer's rendered reply as a new status.
void expect_stored_status() {
    EXPECT_EQ(GetComStatus(kPrinter, ""), 1u);
    const auto path = FindTargetKey(kPrinter, TARGET_KLL);
    ASSERT_TRUE(path.has_value());
    const RegistryKey key(HKEY_CURRENT_USER, *path, false, KEY_READ);
    const std::vector<std::uint8_t> stored = GetStatusFromRegistry(kPrinter, "");
    const std::string expected = rendered_on(key.readDword("Channel", 0));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(stored.begin(), stored.end()), expected);
}

TEST(SimJobmon, FollowsAJobStoringTheStatusAndEndsWithIt) {
    vqrsim({"install"});
    // The job stands at its second page until cancelled, so the follower is seen while it has a
    // job however slowly it starts.
    const auto added = test::run_program(test::bin_dir() / "vqrsim",
                                         {"job", kPrinter, "add", "--pages", "3", "--page-ms", "300", "--wait", "0x4@2"});
    ASSERT_EQ(added.exit_code, 0) << added.err;
    const std::string job = added.out.substr(0, added.out.find('\n'));

    std::optional<std::uint32_t> pid;
    ASSERT_TRUE(eventually([&] { return (pid = follower_pid()) && *pid != 0; }));
    EXPECT_TRUE(platform::process_alive(*pid));

    // "ComStatus" reads 1 without a target key too, so the stored reply is waited for as well.
    ASSERT_TRUE(eventually([] { return !GetStatusFromRegistry(kPrinter, "").empty(); }));
    expect_stored_status();

    vqrsim({"job", kPrinter, "cancel", job});
    EXPECT_TRUE(eventually([] { return !follower_pid().has_value(); }));
    EXPECT_TRUE(platform::wait_for_process(*pid, kWaitMs));
}

// A follower that starts only after its short job has printed still stores that job's status.
TEST(SimJobmon, StoresTheStatusOnceWhenItsJobHasAlreadyPrinted) {
    vqrsim({"install"});
    vqrsim({"jobmon", kPrinter});
    EXPECT_FALSE(follower_pid().has_value());
    expect_stored_status();
}

}  // namespace
}  // namespace vqr
