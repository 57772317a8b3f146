#pragma once
// What the window-layer tests share: Qt offscreen, child processes, pumping with a deadline
// and a window that records what it receives.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace vqr::test {

// A started program; killed (SIGKILL) and reaped if still running when dropped.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void kill_now();
    // Exit status once the child ends within `timeout_ms`; -1 on time-out or abnormal end.
    int wait_exit(int timeout_ms);

private:
    pid_t pid_ = -1;
};

// Path of a helper program built beside the tests.
std::string helper_path(const char* name);

// Pumps the UI thread's messages (dispatching them) until `done` or the time-out.
bool pump_until(const std::function<bool()>& done, int timeout_ms);

// Polls `done` from any thread until true or the time-out.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// A hidden plain window that records every message and answers with `answer` (0 if empty).
struct Recorder {
    explicit Recorder(std::function<platform::ui::LResult(const platform::ui::Msg&)> answer = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Messages received with this number, in order.
    std::vector<platform::ui::Msg> received(platform::ui::Uint message) const;

    platform::ui::Hwnd hwnd = 0;
    std::vector<platform::ui::Msg> messages;
    std::vector<std::string> copydata;  // payloads of WM_COPYDATA, in order
    std::function<platform::ui::LResult(const platform::ui::Msg&)> answer;
};

}  // namespace vqr::test
