// One PrGetStatus round trip against the virtual printer (link library read, classification,
// registry hand-off, notify lookup), and the registry hand-off alone, as a polling host pays them.
// Run it under `strace -f -c -e trace=fsync,fdatasync` to count the syncs polling costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session/status_handoff.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "monitor_api/vqrmon.h"

namespace {

constexpr const char* kPrinter = "VQR Inkjet 1";

// A private root with the virtual driver package installed by vqrsim; removed at exit.
class BenchRoot {
public:
    BenchRoot() {
        std::string dir = (std::filesystem::temp_directory_path() / "vqr-session-bench-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr) throw std::runtime_error("no temporary root");
        root_ = dir;
        ::setenv("VQR_ROOT", dir.c_str(), 1);
        const std::string command = "\"" VQR_BIN_DIR "/vqrsim\" --root \"" + dir + "\" install";
        auto process = vqr::platform::Process::start(command);
        if (!process || !process->wait(vqr::platform::kInfinite) || process->exit_code() != 0)
            throw std::runtime_error("vqrsim install failed");
        installed_ = std::chrono::steady_clock::now();
    }
    ~BenchRoot() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path install_dir() const { return root_ / "opt" / "vqr3"; }
    // Waits until the installed files are a few seconds old, as a polling host's are: profile
    // files changed in the last 3 s are parsed again at every read (platform/profile).
    void settle() const { std::this_thread::sleep_until(installed_ + std::chrono::seconds(4)); }

private:
    std::filesystem::path root_;
    std::chrono::steady_clock::time_point installed_;
};

BenchRoot& Root() {
    static BenchRoot root;
    return root;
}

void BM_PrGetStatusRoundTrip(benchmark::State& state) {
    Root().settle();
    const auto library = vqr::platform::Module::load((Root().install_dir() / "libvqrmon.so").string());
    if (!library) return state.SkipWithError("libvqrmon.so does not load");
    const auto start = library->function<PrMonitoringStartFn>("PrMonitoringStart");
    const auto getChannel = library->function<PrGetChannelFn>("PrGetChannel");
    const auto getStatus = library->function<PrGetStatusFn>("PrGetStatus");
    const auto end = library->function<PrMonitoringEndFn>("PrMonitoringEnd");
    std::uint32_t channel = 0;
    if (start(0, u"VQR Inkjet 1", u"VQR Inkjet Series", u"USB001", u"VQR-IJ100", nullptr, nullptr, nullptr) != 0 ||
        getChannel(&channel) != 0)
        return state.SkipWithError("the session does not open");
    int popup = 0, sound = 0, printing = 0, real = 0, simple = 0;
    for (auto _ : state) {
        const int result = getStatus(1, &popup, &sound, &printing, &real, &simple);
        if (result != 1 || real != 1) {
            state.SkipWithError("PrGetStatus does not answer the printer's status");
            break;
        }
    }
    end();
}
BENCHMARK(BM_PrGetStatusRoundTrip)->Unit(benchmark::kMicrosecond);

// The hand-off of a good reply as PrGetStatus makes it on every poll ("Status", "Channel", then
// "ComStatus" = 1 in the printer's target key). Steady: the printer answers the same status each
// time, as it mostly does. Changing: every poll brings another reply, so every poll commits.
void RegistryHandOff(benchmark::State& state, bool changing) {
    Root();
    // The printer's target key exists once the library has seen the printer.
    const auto library = vqr::platform::Module::load((Root().install_dir() / "libvqrmon.so").string());
    const auto release = library ? library->function<PrReleaseRegistryFn>("PrReleaseRegistry") : nullptr;
    if (release == nullptr || release(u"VQR Inkjet 1", u"VQR Inkjet Series", u"USB001", u"VQR-IJ100") != 0)
        return state.SkipWithError("no target key");
    const std::vector<std::uint8_t> replies[] = {std::vector<std::uint8_t>(33, 0x42),
                                                 std::vector<std::uint8_t>(33, 0x43)};
    std::size_t poll = 0;
    for (auto _ : state) {
        const auto& reply = replies[changing ? poll++ % 2 : 0];
        if (vqr::HandOffReply(kPrinter, "", reply, 0x10000005) != vqr::STATUS_STORED) {
            state.SkipWithError("the hand-off is not written");
            break;
        }
    }
}

void BM_RegistryHandOff(benchmark::State& state) { RegistryHandOff(state, false); }
BENCHMARK(BM_RegistryHandOff)->Unit(benchmark::kMicrosecond);

void BM_RegistryHandOffChanging(benchmark::State& state) { RegistryHandOff(state, true); }
BENCHMARK(BM_RegistryHandOffChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
