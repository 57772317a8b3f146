// vqrwatch: follows the status window of another process through the automation interface. It
// prints a line whenever the window's form, status text, message or (in the progress form) the
// job's document and pages change, saves a screenshot of each form the first time it settles
// (popup.png, detail.png, progress.png, the latter once it shows the job) and one of every new
// status in a form (NN-form-status.png), and ends when the window closes or after a time-out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/number.h"
#include "platform/core/root.h"
#include "platform/core/stop_signal.h"
#include "platform/ui/automation.h"
#include "resources/include/window_ids.h"
#include "tools/vqrwatch/window_form.h"

namespace {

namespace fs = std::filesystem;
namespace automation = vqr::platform::ui::automation;
using vqr::platform::format;
using Clock = std::chrono::steady_clock;

// Printed on stdout for --help, which main looks for before parsing, and on stderr when the
// options are rejected.
constexpr const char* kUsage =
    "usage: vqrwatch [--root DIR] --pid PID [--screenshots DIR] [--timeout SECONDS] [--settle MS]\n"
    "Follows the status window (template 102) of process PID: prints each change of its form,\n"
    "status text and message, and saves screenshots of its forms into DIR.\n"
    "  --timeout SECONDS  give up after this long (default: wait until the window closes)\n"
    "  --settle MS        how long a state must stay before its screenshot (default 500)\n"
    "Exit code: 0 the window closed, 1 it never appeared or the time ran out, 2 bad options.\n";

// How often the window is read: it belongs to another process, which tells nobody of changes.
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

// timeout_s 0 waits with no limit; settle_ms is how long a state must stay unchanged before
// Observe takes its screenshots.
struct Options {
    std::uint32_t pid = 0;
    std::optional<fs::path> screenshots;
    unsigned timeout_s = 0;  // 0: none
    unsigned settle_ms = 500;
};

bool parse_unsigned(std::string_view text, unsigned& out) {
    const std::optional<unsigned> value = vqr::platform::parse_whole_number<unsigned>(text);
    if (value) out = *value;
    return value.has_value();
}

// Every option takes a value, so an option left without one fails. A value that fails its check
// (not a number, PID 0, empty --screenshots) drops to the final else and rejects the line. --root
// and --screenshots are made absolute against the current directory.
std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        unsigned n = 0;
        if (name == "--root") {
            ::setenv("VQR_ROOT", fs::absolute(value).lexically_normal().c_str(), 1);
        } else if (name == "--pid" && parse_unsigned(value, n) && n > 0) {
            o.pid = n;
        } else if (name == "--screenshots" && *value != '\0') {
            o.screenshots = fs::absolute(value);
        } else if (name == "--timeout" && parse_unsigned(value, n)) {
            o.timeout_s = n;
        } else if (name == "--settle" && parse_unsigned(value, n)) {
            o.settle_ms = n;
        } else {
            return std::nullopt;
        }
    }
    if (o.pid == 0) return std::nullopt;
    return o;
}

// Compared field by field through the defaulted ==; any difference counts as a new state, which is
// printed and restarts the settle clock.
struct WindowState {
    std::string form;
    std::string status;
    std::string message;
    std::string job;  // the progress form's document and page text

    bool operator==(const WindowState&) const = default;
};

// Line breaks of a message become single blanks, so a state prints as one line.
std::string one_line(std::string_view text) {
    // Each run of CR/LF becomes one blank, never at the start or after a blank, and trailing
    // blanks go; e.g. "Out\r\nof paper\n" gives "Out of paper".
    std::string out;
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += ch;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Reads the window's controls once and looks them up by id; a missing control leaves its field
// empty.
WindowState read_state(const automation::WindowInfo& window) {
    WindowState s;
    const auto controls = automation::controls(window.hwnd);
    auto find = [&](int id) -> const automation::ControlInfo* {
        for (const auto& c : controls) {
            if (c.id == id) return &c;
        }
        return nullptr;
    };
    s.form = vqr::tools::vqrwatch::window_form(window, controls);
    if (const auto* c = find(IDC_STATUS_TEXT)) s.status = one_line(c->text);
    if (const auto* c = find(IDC_STATUS_MESSAGE)) s.message = one_line(c->text);
    if (s.form == "progress") {
        const auto* document = find(IDC_PROGRESS_DOCUMENT);
        const auto* pages = find(IDC_PROGRESS_PAGES);
        // The job is set only when both controls exist and at least one has text; e.g. document
        // "report" with empty pages gives "report, ".
        if (document != nullptr && pages != nullptr && !(document->text.empty() && pages->text.empty())) {
            s.job = one_line(document->text) + ", " + one_line(pages->text);
        }
    }
    return s;
}

// "Out of paper" → "out-of-paper": a file-name part made only of [a-z0-9-].
std::string slug(std::string_view text) {
    // Upper-case ASCII letters fold to lower case; each run of any other character outside
    // [a-z0-9] becomes one hyphen, never leading or trailing.
    std::string out;
    for (char ch : text) {
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (ch >= 'A' && ch <= 'Z') {
            out += static_cast<char>(ch - 'A' + 'a');
        } else if (alnum) {
            out += ch;
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A status with no letters or digits, or an empty one, becomes "none", so the file name still
    // has three parts.
    return out.empty() ? "none" : out;
}

class Watcher {
public:
    explicit Watcher(const Options& o) : m_options(o), m_start(Clock::now()) {}

    // Returns 0 once a window that was seen is gone and 1 when the time-out passes; on a stop
    // signal, 0 if the window was ever seen, else 1. The deadline is computed even for timeout_s 0
    // but is only checked when it is non-zero.
    int Run() {
        const auto deadline = m_start + std::chrono::seconds(m_options.timeout_s);
        while (!vqr::platform::stop_requested()) {
            const auto window = automation::find_window(m_options.pid, IDD_STATUS_WINDOW);
            // A window that has not appeared yet is not a close: the loop keeps waiting for it.
            if (!window && m_seen) {
                Print("window closed");
                return 0;
            }
            if (window) Observe(*window);
            if (m_options.timeout_s != 0 && Clock::now() >= deadline) {
                Print(m_seen ? "time-out, the window is still open" : "time-out, no status window appeared");
                return 1;
            }
            vqr::platform::wait_for_stop(kPollPeriod);
        }
        Print("interrupted");
        return m_seen ? 0 : 1;
    }

private:
    void Print(const std::string& line) const {
        // Each line is prefixed with the seconds since the Watcher was made, e.g. "  12.3s", and
        // flushed so a pipe sees it at once.
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        std::printf("%6.1fs %s\n", seconds, line.c_str());
        std::fflush(stdout);
    }

    void Observe(const automation::WindowInfo& window) {
        if (!m_seen) {
            m_seen = true;
            Print(format("window \"%s\" of process %u", window.caption.c_str(), m_options.pid));
        }
        // A new state resets m_since and re-arms the shot; the shots come once per state, after it
        // has stayed unchanged for settle_ms, so short-lived states are printed but never saved.
        const WindowState now = read_state(window);
        if (!(now == m_state)) {
            m_state = now;
            m_since = Clock::now();
            m_shot = false;
            std::string line = format("%-8s | %s | %s", now.form.c_str(), now.status.c_str(), now.message.c_str());
            if (!now.job.empty()) line += " | " + now.job;
            Print(line);
        }
        if (!m_shot && Clock::now() - m_since >= std::chrono::milliseconds(m_options.settle_ms)) {
            m_shot = true;
            Screenshots(window);
        }
    }

    // Once the state has settled: the form's first shot (for the progress form, once it shows the
    // job), and one per new status in a form.
    void Screenshots(const automation::WindowInfo& window) {
        // Nothing is saved without --screenshots or while the window is hidden; Observe has
        // already set m_shot, so that state gets no shot later.
        if (!m_options.screenshots || m_state.form == "hidden") return;
        // A progress form without a job does not use up its name in m_forms, so progress.png waits
        // for a state that shows the job.
        const bool bShowsJob = m_state.form != "progress" || !m_state.job.empty();
        if (bShowsJob && m_forms.insert(m_state.form).second) Save(window, m_state.form + ".png");
        // The key joins form and status with a newline, so one status in two forms counts twice.
        // The number is the count of distinct pairs so far; e.g. the third new pair, popup with
        // "Out of paper", saves "03-popup-out-of-paper.png".
        if (m_states.insert(m_state.form + "\n" + m_state.status).second) {
            Save(window,
                 format("%02zu-%s-%s.png", m_states.size(), m_state.form.c_str(), slug(m_state.status).c_str()));
        }
    }

    void Save(const automation::WindowInfo& window, const std::string& name) const {
        std::error_code ec;
        // The directory is created on every save; an error from it is ignored here and shows up as
        // a failed save.
        fs::create_directories(*m_options.screenshots, ec);
        const fs::path file = *m_options.screenshots / name;
        if (automation::save_screenshot(window.hwnd, file)) {
            Print("saved " + file.string());
        } else {
            std::fprintf(stderr, "vqrwatch: cannot save %s\n", file.c_str());
        }
    }

    Options m_options;
    Clock::time_point m_start;
    // Set at the first sighting; decides whether a missing window means closed and which exit code
    // an interrupt returns.
    bool m_seen = false;
    WindowState m_state;
    // When m_state last changed; the settle time is measured from here.
    Clock::time_point m_since;
    bool m_shot = false;
    // Forms whose first shot was saved; m_states holds the form-and-status pairs already shot.
    std::set<std::string> m_forms;
    std::set<std::string> m_states;
};

}  // namespace

int main(int argc, char** argv) {
    // --help is looked for anywhere first, since parse_options would reject it as an unknown
    // option.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const auto options = parse_options(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A problem with the root ends with 1 here, not the 2 of bad options.
    if (vqr::platform::report_root_problem("vqrwatch")) return 1;
    vqr::platform::watch_stop_signals();
    return Watcher(*options).Run();
}
