#pragma once
// The window layer's process-wide state, alive from the first window on:
//  * the Qt application, made on the thread that creates the first window (the UI thread);
//    every window lives on that thread;
//  * the table of this process's windows and the endpoint (slot and socket) that makes their
//    handles known to other processes while at least one window exists;
//  * the UI thread's queue: posted messages and tasks (first in, first out), sent tasks (run
//    at the next chance, before posted ones), due timers and the quit request.
// A GetMessage-style pump returns posted messages to its caller; while the UI thread is
// anywhere else (inside a window procedure, in a nested Qt loop) they are dispatched as soon
// as Qt delivers the wake-up event.
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ui/backend/endpoint.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace vqr::platform::ui::backend {

enum class WindowKind : std::uint8_t { window, dialog, control, message_box };

struct WindowRecord {
    Hwnd hwnd = 0;
    Hwnd parent = 0;      // the dialog of a control, the owner of a top-level window
    int id = 0;           // control id
    int templateId = 0;   // dialog template id
    WindowKind kind = WindowKind::window;
    std::string className;
    WindowProc proc;      // empty for standard controls
    QPointer<QWidget> widget;
    std::atomic<std::uintptr_t> userData{0};
    // Dialog state.
    bool ended = false;
    LResult endCode = 0;
    int defaultId = IDOK;
};
using RecordPtr = std::shared_ptr<WindowRecord>;

class Dispatcher;

class Core {
public:
    // The running core, or null before the first window.
    static Core* get();
    // Starts Qt on the calling thread if needed; null when Qt runs on another thread.
    static Core* start();

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

    // Window table. add() gives the record its handle (0 when no slot or handle is free).
    Hwnd add(const RecordPtr& record);
    void remove(Hwnd hwnd);
    RecordPtr find(Hwnd hwnd) const;
    std::vector<RecordPtr> records() const;
    std::uint32_t slot() const;

    // Queue (any thread).
    void post(const Msg& msg);
    void post_task(std::function<void()> task);
    void send_task(std::function<void()> task);
    void post_quit(int code);
    void wake();
    // Readable while sent tasks wait; run_sent() (UI thread) runs them and clears it.
    int sent_event_fd() const { return sent_event_.get(); }
    void run_sent();

    // UI thread: the next message. `wait` blocks until there is one; `remove` takes it off
    // the queue. Answers false only when nothing is queued and `wait` is false.
    bool next(Msg& out, bool wait, bool remove);
    // UI thread: pumps Qt once, waiting for an event when `wait`.
    void pump(bool wait);
    LResult dispatch(const Msg& msg);
    // UI thread: runs the record's procedure (posted messages then wait until it returns).
    LResult call(const RecordPtr& record, Uint message, WParam wParam, LParam lParam);

    // Timers (UI thread).
    bool set_timer(Hwnd hwnd, Uint id, Uint elapse_ms);
    bool kill_timer(Hwnd hwnd, Uint id);
    void kill_timers(Hwnd hwnd);

private:
    friend class Dispatcher;
    Core();
    void on_wake();
    void on_timer(int qt_timer);
    // The next queued message without pumping Qt; posted tasks met on the way are run.
    bool take(Msg& out, bool remove, bool with_quit);
    std::optional<Msg> take_due_timer(bool remove);
    void dispatch_queued();

    std::thread::id ui_thread_;
    Dispatcher* dispatcher_ = nullptr;

    mutable std::mutex table_mu_;
    std::unordered_map<Hwnd, RecordPtr> table_;
    std::unique_ptr<Endpoint> endpoint_;

    struct Posted {
        Msg msg;
        std::function<void()> task;  // set for posted tasks
    };
    std::mutex queue_mu_;
    std::deque<Posted> posted_;
    std::deque<std::function<void()>> sent_;
    UniqueFd sent_event_;
    std::optional<int> quit_code_;
    bool wake_pending_ = false;

    struct Timer {
        int qt_id = 0;
        bool due = false;
    };
    std::map<std::pair<Hwnd, Uint>, Timer> timers_;
    std::map<int, std::pair<Hwnd, Uint>> timer_keys_;

    bool in_pump_ = false;  // a next() call is pumping Qt: leave posted messages to it
};

// Answers requests that arrive on the endpoint (see remote.cpp).
void handle_remote_request(UniqueFd connection, std::string body);

}  // namespace vqr::platform::ui::backend
