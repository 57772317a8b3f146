#include "sim/progress/jobmon.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "link/detail_tw_status.h"
#include "link/status_registry.h"
#include "link/twapi_entry_points.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/kernel/shared_memory.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "sim/printer/state_store.h"
#include "sim/printer/status_render.h"
#include "sim/progress/job_model.h"

namespace vqr::sim::progress {

using namespace vqr::platform;
namespace {

namespace printer = vqr::sim::printer;

constexpr std::size_t kMapSize = 16;
constexpr auto kTick = std::chrono::seconds(1);
constexpr std::uint32_t kNewStatus = 1;

// Leaves the caller's terminal or pipes, so that whoever started the follower is not kept waiting.
void detach_stdio() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::close(null);
}

bool has_jobs(const std::string& spoolPrinter) {
    const auto jobs = current_jobs();
    return std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.spoolPrinter == spoolPrinter; });
}

// Renders the reply of the printer's first status channel and stores it as a new status. Only a
// printer with a target key gets it: the library makes that key together with the printer's
// default notification settings, and a key made here would lack them for good.
void store_status(const std::string& name) {
    const auto state = printer::load_printer(1, name);
    if (!state) return;
    const auto channels = printer::effective_channels(*state);
    const auto channel = std::find_if(channels.begin(), channels.end(), [](const printer::Channel& c) {
        return (c.mode & TW_MODE_STATUS) == TW_MODE_STATUS;
    });
    if (channel == channels.end()) return;
    const std::string reply = printer::render_status(*state, printer::reply_form(*channel));
    // One transaction: a reader never sees the new reply without its "ComStatus".
    SetStatusAndComStatus(name, "", reinterpret_cast<const std::uint8_t*>(reply.data()), static_cast<int>(reply.size()),
                          channel->id, kNewStatus);
}

}  // namespace

int jobmon_main(const std::vector<std::string>& args, std::FILE*, std::FILE* err) {
    if (args.size() != 1 || args[0].empty()) {
        std::fputs("usage: vqrsim jobmon PRINTER\n", err);
        return 2;
    }
    const std::string& name = args[0];
    bool existed = false;
    const auto mapping = SharedMemory::create(MonitorMapName(name), kMapSize, &existed);
    if (!mapping) {
        std::fprintf(err, "vqrsim jobmon: the shared memory for %s cannot be created\n", name.c_str());
        return 1;
    }
    if (existed) return 0;
    if (const auto view = mapping->map()) {
        const std::uint32_t pid = current_process_id();
        std::memcpy(view->data(), &pid, sizeof pid);
    }
    detach_stdio();
    // Started for a job just spooled: that job's status is stored even when the job has already
    // printed by the time the follower runs (a short job on a busy machine).
    for (;;) {
        store_status(name);
        if (!has_jobs(name)) return 0;
        std::this_thread::sleep_for(kTick);
    }
}

bool start_jobmon(const std::string& printer, std::FILE* err) {
    if (SharedMemory::open(MonitorMapName(printer))) return true;
    const auto command = quote_command_line({self_exe_path().string(), "jobmon", printer});
    int error = 0;
    if (command && Process::start(*command, &error)) return true;
    std::fprintf(err, "vqrsim job: the job follower for %s cannot be started (errno %d)\n", printer.c_str(), error);
    return false;
}

}  // namespace vqr::sim::progress
