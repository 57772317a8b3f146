// What one status window costs while it only watches: the runner opens the window on the virtual
// printer of a private root (detail form, ink low; with --job the progress form of a print job
// that waits for the user; with --tray the printer's tray program runs instead, its icon shown
// and its checks ticking), and once it has settled this reads from /proc, over a while, the
// process's CPU time, its voluntary context switches (each one a wake-up of a sleeping thread),
// its threads and its resident memory. A program to run and read, not a timed test.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/kernel/shared_memory.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using vqr::platform::Process;

constexpr const char* kPrinter = "VQR Inkjet 1";

struct Options {
    double seconds = 20;
    double settle = 3;
    bool job = false;
    bool tray = false;
};

void usage(std::FILE* to) {
    std::fputs(
        "usage: idle_bench [SECONDS] [--settle SECONDS] [--job | --tray]\n"
        "  SECONDS           how long to measure once the window has settled (default 20)\n"
        "  --settle SECONDS  how long the window may settle first (default 3)\n"
        "  --job             open the progress form of a print job that waits for the user\n"
        "  --tray            run the printer's tray program (vqrtask) instead of a window\n",
        to);
}

std::optional<double> positive(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0) || value > 86400) return std::nullopt;
    return value;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    bool seconds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::optional<double> value;
        if (arg == "--job" || arg == "--tray") {
            (arg == "--job" ? o.job : o.tray) = true;
            continue;
        }
        if (arg == "--settle" && i + 1 < argc && (value = positive(argv[++i]))) {
            o.settle = *value;
        } else if (!seconds && arg[0] != '-' && (value = positive(arg.c_str()))) {
            o.seconds = *value;
            seconds = true;
        } else {
            return std::nullopt;
        }
    }
    return o.job && o.tray ? std::nullopt : std::optional<Options>(o);
}

// Single quotes for a POSIX shell.
std::string shell_quoted(const std::string& arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string shell_command(const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& arg : args) command += shell_quoted(arg) + " ";
    return command;
}

// Runs a program of this build to its end, its output dropped.
void run(const std::vector<std::string>& args) {
    const std::string command = shell_command(args);
    if (std::system((command + ">/dev/null").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Runs a program of this build and answers the first line it prints. Only the program itself is
// awaited: a follower it leaves running in the background may keep the pipe open.
std::string first_line(const std::vector<std::string>& args) {
    const std::string command = shell_command(args);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot start " + args.front());
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (::pclose(pipe) != 0 || !read) throw std::runtime_error("failed: " + command);
    return std::string(line, std::strcspn(line, "\r\n"));
}

// A private root with the virtual driver package installed; removed at the end.
class BenchRoot {
public:
    BenchRoot() {
        std::string dir = (fs::temp_directory_path() / "vqr-idle-bench-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr) throw std::runtime_error("no temporary root");
        root_ = dir;
        ::setenv("VQR_ROOT", dir.c_str(), 1);
        run({kVqrsim, "install"});
        // The user set the tray icon up before: the window's first opening would otherwise ask,
        // in a process of its own, whether the printer gets one.
        run({kVqrreg, "add", "HKCU\\software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", kPrinter, "/d",
             (root_ / "opt" / "vqr3" / "vqrtask").string() + " /EF HKCU", "/f"});
        // Nor does the driver offer ink automatically: with the ink low the window would start the
        // ink-order program, whose pop-up waits for an answer (and holds the bench's output open).
        run({kVqrreg, "add", "HKLM\\Software\\KALMO\\VQR Inkjet Series IO_URL", "/v", "EnablePopup", "/t", "REG_DWORD",
             "/d", "0", "/f"});
    }
    ~BenchRoot() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    fs::path runner() const { return root_ / "opt" / "vqr3" / "VQRVIEW1.EXE"; }
    fs::path tray_program() const { return root_ / "opt" / "vqr3" / "vqrtask"; }

    static constexpr const char* kVqrsim = VQR_BIN_DIR "/vqrsim";
    static constexpr const char* kVqrreg = VQR_BIN_DIR "/vqrreg";

private:
    fs::path root_;
};

// The printer as the gallery shows the detail form: ready, with two inks low.
void set_ink_low() {
    run({BenchRoot::kVqrsim, "printer", kPrinter, "status", "4"});
    run({BenchRoot::kVqrsim, "printer", kPrinter, "warnings", "0x11"});
    run({BenchRoot::kVqrsim, "printer", kPrinter, "inks", "5:0:48", "1:1:8", "6:2:58", "7:3:78"});
}

// A print job that stops at the start of its second page until the user acknowledges the wait.
std::string add_waiting_job() {
    return first_line({BenchRoot::kVqrsim, "job", kPrinter, "add", "--pages", "3", "--page-ms", "500", "--wait",
                       "0x4@2", "--document", "Idle bench"});
}

struct ThreadSample {
    std::string name;
    long long wakeups = 0;
    long long preempted = 0;
    long long cpuNs = -1;
};

struct Sample {
    long long ticks = 0;  // utime + stime of the whole process
    std::map<int, ThreadSample> threads;
    long long rssKiB = 0;
    long long pssKiB = -1;      // the process's fair share of the pages it shares with others
    long long privateKiB = -1;  // pages no other process maps
};

long long field(const std::string& text, const char* key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + std::strlen(key));
}

Sample sample(int pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    Sample s;
    const std::optional<std::string> stat = vqr::platform::read_file(proc / "stat");
    if (!stat) throw std::runtime_error("the window's process has ended");
    // utime and stime are fields 14 and 15; the name before them is in parentheses and may hold blanks.
    std::istringstream rest(stat->substr(stat->rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) rest >> skip;
    long long utime = 0;
    long long stime = 0;
    rest >> utime >> stime;
    s.ticks = utime + stime;
    s.rssKiB = field(vqr::platform::read_file(proc / "status").value_or(""), "VmRSS:");
    if (const std::optional<std::string> rollup = vqr::platform::read_file(proc / "smaps_rollup")) {
        s.pssKiB = field(*rollup, "\nPss:");
        const long long clean = field(*rollup, "Private_Clean:");
        const long long dirty = field(*rollup, "Private_Dirty:");
        if (clean >= 0 && dirty >= 0) s.privateKiB = clean + dirty;
    }
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator(proc / "task", ec)) {
        ThreadSample t;
        t.name = vqr::platform::read_file(task.path() / "comm").value_or("?");
        if (!t.name.empty() && t.name.back() == '\n') t.name.pop_back();
        const std::string status = vqr::platform::read_file(task.path() / "status").value_or("");
        t.wakeups = field(status, "\nvoluntary_ctxt_switches:");
        t.preempted = field(status, "nonvoluntary_ctxt_switches:");
        // schedstat's first figure is the thread's CPU time in nanoseconds (absent without schedstats).
        if (const std::optional<std::string> sched = vqr::platform::read_file(task.path() / "schedstat"))
            t.cpuNs = std::atoll(sched->c_str());
        s.threads[std::stoi(task.path().filename().string())] = t;
    }
    return s;
}

void report(const Sample& a, const Sample& b, double seconds) {
    long long wakeups = 0;
    long long preempted = 0;
    long long cpuNs = 0;
    bool precise = true;
    std::string perThread;
    for (const auto& [tid, end] : b.threads) {
        const auto start = a.threads.find(tid);
        const ThreadSample from = start == a.threads.end() ? ThreadSample{} : start->second;
        const long long w = end.wakeups - from.wakeups;
        wakeups += w;
        preempted += end.preempted - from.preempted;
        precise = precise && end.cpuNs >= 0;
        cpuNs += end.cpuNs - std::max(from.cpuNs, 0LL);
        char row[200];
        char cpu[40] = "";
        if (end.cpuNs >= 0)
            std::snprintf(cpu, sizeof cpu, "  %7.2f ms cpu",
                          static_cast<double>(end.cpuNs - std::max(from.cpuNs, 0LL)) / 1e6);
        std::snprintf(row, sizeof row, "    %7d %-16s %8.2f /s%s%s\n", tid, end.name.c_str(),
                      static_cast<double>(w) / seconds, cpu, start == a.threads.end() ? " (started meanwhile)" : "");
        perThread += row;
    }
    const auto ended =
        std::count_if(a.threads.begin(), a.threads.end(), [&](const auto& t) { return b.threads.count(t.first) == 0; });
    const double ticks = static_cast<double>(b.ticks - a.ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::printf("  over      %.1f s\n", seconds);
    std::printf("  cpu       %.3f %% of a core (utime+stime %.2f s)\n", 100.0 * ticks / seconds, ticks);
    if (precise) {
        const double cpu = static_cast<double>(cpuNs) / 1e9;
        std::printf("            %.4f %% of a core by the threads' schedstat (%.1f ms)\n", 100.0 * cpu / seconds,
                    cpu * 1e3);
    }
    std::printf("  wake-ups  %.2f /s (%lld voluntary context switches; %lld involuntary)\n",
                static_cast<double>(wakeups) / seconds, wakeups, preempted);
    std::printf("  threads   %zu (%zu at the start; %td ended meanwhile, their wake-ups not counted)\n",
                b.threads.size(), a.threads.size(), ended);
    std::printf("  rss       %.1f MiB\n", static_cast<double>(b.rssKiB) / 1024.0);
    if (b.pssKiB >= 0 && b.privateKiB >= 0)
        std::printf("            %.1f MiB proportional (pss), %.1f MiB its own (private)\n",
                    static_cast<double>(b.pssKiB) / 1024.0, static_cast<double>(b.privateKiB) / 1024.0);
    std::printf("  wake-ups and cpu by thread:\n%s", perThread.c_str());
}

void pause_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The measured program; ended when the measurement ends, however it ends.
class Window {
public:
    explicit Window(const std::vector<std::string>& args) {
        const std::optional<std::string> line = vqr::platform::quote_command_line(args);
        if (line) process_ = Process::start(*line);
        if (!process_) throw std::runtime_error("the program does not start");
    }
    ~Window() {
        ::kill(pid(), SIGTERM);
        if (!process_->wait(10000)) ::kill(pid(), SIGKILL);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int pid() const { return static_cast<int>(process_->id()); }
    bool ended() { return process_->wait(0); }

private:
    std::optional<Process> process_;
};

void measure(const BenchRoot& root, const Options& o, const std::optional<std::string>& job) {
    std::vector<std::string> args = {(o.tray ? root.tray_program() : root.runner()).string(), "/P", kPrinter};
    if (job) args.insert(args.end(), {"/J", *job});
    Window window(args);
    std::printf("%s: pid %d, %.1f s settling\n",
                o.tray ? "tray program (icon shown, printer and mask checks running)"
                : job  ? "status window following a job that waits (progress form)"
                       : "status window idle (detail form, ink low)",
                window.pid(), o.settle);
    std::fflush(stdout);
    pause_for(o.settle);
    if (window.ended()) throw std::runtime_error("the program ended while settling");
    const Sample start = sample(window.pid());
    const auto begun = std::chrono::steady_clock::now();
    pause_for(o.seconds);
    const Sample end = sample(window.pid());
    report(start, end, std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    std::fflush(stdout);
}

// Cancels the job and waits for the job follower, which ends with the printer's last job, so that
// nothing writes into the root once it is removed. The follower keeps its pid in the first four
// bytes of its memory.
void cancel_job(const std::string& job) {
    std::uint32_t follower = 0;
    if (const auto memory = vqr::platform::SharedMemory::open(std::string("K_VQRS_") + kPrinter)) {
        if (const auto view = memory->map(0, sizeof follower)) std::memcpy(&follower, view->data(), sizeof follower);
    }
    run({BenchRoot::kVqrsim, "job", kPrinter, "cancel", job});
    if (follower != 0) vqr::platform::wait_for_process(follower, 10000);
}

int run_bench(const Options& o) {
    // The window needs no desktop; offscreen its cost does not depend on one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const BenchRoot root;
    set_ink_low();
    if (!o.job) {
        measure(root, o, std::nullopt);
        return 0;
    }
    const std::string job = add_waiting_job();
    try {
        measure(root, o, job);
    } catch (...) {
        cancel_job(job);
        throw;
    }
    cancel_job(job);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage(stderr);
        return 2;
    }
    try {
        return run_bench(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "idle_bench: %s\n", e.what());
        return 1;
    }
}
