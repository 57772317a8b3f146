// The job follower that `vqrsim job PRINTER add` starts in the background: while the job prints
// it holds the printer's marking shared memory and stores the printer's rendered status reply as
// a new status into the target key the library made; once the job has ended the memory is gone
// and the follower has exited. A host process keeps seeing the jobs spooled this way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/default_settings.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "link/detail_tw_status.h"
#include "link/status_registry.h"
#include "platform/kernel/shared_memory.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/spooler/spooler.h"
#include "sim/package/package.h"
#include "sim/printer/state_store.h"
#include "sim/printer/status_render.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using std::chrono::milliseconds;
namespace printer = sim::printer;

constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr const char* kPort = "USB001";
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

// Spools a job that stands at its second page until cancelled, so that its follower is seen
// while it has a job however slowly it starts; answers the job's spooler id.
std::uint32_t add_standing_job() {
    const auto added = test::run_program(test::bin_dir() / "vqrsim",
                                         {"job", kPrinter, "add", "--pages", "3", "--page-ms", "300", "--wait", "0x4@2"});
    EXPECT_EQ(added.exit_code, 0) << added.err;
    return static_cast<std::uint32_t>(std::stoul(added.out));
}

// The printer's target key as the library makes it, with the default settings.
void make_target_key() {
    std::string path;
    ASSERT_EQ(EnsureTargetKey(kPrinter, kPort, sim::kModelId, path, nullptr), ENSURE_TARGET_OK);
}

// The printer's spooled job ids, read through this process's spooler.
std::vector<std::uint32_t> spooled_jobs() {
    const auto spooler = platform::spool::spooler();
    platform::spool::PrinterHandle printer;
    std::vector<platform::spool::JobInfo> jobs;
    EXPECT_TRUE(spooler && spooler->open_printer(kPrinter, printer) == platform::spool::ERROR_SUCCESS &&
                printer.enum_jobs(0, 1000, 1, jobs) == platform::spool::ERROR_SUCCESS);
    std::vector<std::uint32_t> ids;
    for (const auto& j : jobs) ids.push_back(j.jobId);
    return ids;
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

// The follower of the printer's jobs, once it runs.
std::uint32_t running_follower() {
    std::optional<std::uint32_t> pid;
    EXPECT_TRUE(eventually([&] { return (pid = follower_pid()) && *pid != 0; }));
    return pid.value_or(0);
}

// Cancels the jobs and waits for their follower to end; it stores the status once more on its way.
void cancel_jobs(const std::vector<std::uint32_t>& jobs, std::uint32_t follower) {
    for (const std::uint32_t job : jobs) vqrsim({"job", kPrinter, "cancel", std::to_string(job)});
    EXPECT_TRUE(eventually([] { return !follower_pid().has_value(); }));
    EXPECT_TRUE(platform::wait_for_process(follower, kWaitMs));
}

TEST(SimJobmon, FollowsAJobStoringTheStatusAndEndsWithIt) {
    vqrsim({"install"});
    make_target_key();
    const std::uint32_t job = add_standing_job();
    const std::uint32_t pid = running_follower();
    EXPECT_TRUE(platform::process_alive(pid));

    // "ComStatus" reads 1 without a target key too, so the stored reply is waited for as well.
    ASSERT_TRUE(eventually([] { return !GetStatusFromRegistry(kPrinter, "").empty(); }));
    expect_stored_status();
    cancel_jobs({job}, pid);
}

// A follower that starts only after its short job has printed still stores that job's status.
TEST(SimJobmon, StoresTheStatusOnceWhenItsJobHasAlreadyPrinted) {
    vqrsim({"install"});
    make_target_key();
    vqrsim({"jobmon", kPrinter});
    EXPECT_FALSE(follower_pid().has_value());
    expect_stored_status();
}

// The follower never makes the printer's target key: the key the library makes then carries the
// default notification settings, and an out-of-paper status pops up.
TEST(SimJobmon, LeavesMakingTheTargetKeyToTheLibrary) {
    vqrsim({"install"});
    vqrsim({"printer", kPrinter, "status", "0"});
    vqrsim({"printer", kPrinter, "error", "6"});
    const std::uint32_t job = add_standing_job();
    cancel_jobs({job}, running_follower());
    EXPECT_FALSE(FindTargetKey(kPrinter, TARGET_KLL).has_value());

    const auto polled = test::run_tool("vqrstat", {"--once", "--json", kPrinter});
    ASSERT_EQ(polled.exit_code, 0) << polled.err;
    EXPECT_NE(polled.out.find("\"text\":\"Out of paper\""), std::string::npos) << polled.out;
    EXPECT_NE(polled.out.find("\"popup\":1,"), std::string::npos) << polled.out;
}

// A host that loaded the progress interface module holds a second spooler connection in its
// process (the module has its own copy of the spooler); it keeps seeing each job spooled later.
TEST(SimJobmon, AHostWithTheProgressModuleSeesEveryJobSpooledLater) {
    vqrsim({"install"});
    std::vector<std::uint32_t> jobs;
    EXPECT_EQ(spooled_jobs(), jobs);
    const auto module = platform::Module::load((test::install_dir() / "vqrprog1.dll").string());
    ASSERT_TRUE(module.has_value());
    using KlmaOpen = std::uint32_t(const char16_t*, const char16_t*, std::uint32_t, const void*);
    auto* const open = module->function_by_ordinal<KlmaOpen>(53);
    ASSERT_NE(open, nullptr);
    // Asked for a job it does not know, the module reads the jobs through its own spooler.
    const std::uint32_t unknown = 0;
    EXPECT_EQ(open(u"VQR Inkjet 1", u"USB001", 1, &unknown), 0u);

    for (int round = 0; round < 3; ++round) {
        jobs.push_back(add_standing_job());
        EXPECT_EQ(spooled_jobs(), jobs) << "round " << round;
    }
    cancel_jobs(jobs, running_follower());
}

}  // namespace
}  // namespace vqr
