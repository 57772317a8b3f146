/*
 * Core is the process-wide message core, built on the Qt GUI thread by start. It holds the
 * handle-to-record table, whose handles come from the endpoint's lease and are published on every
 * change. It also holds a queue of posted messages and tasks, sent tasks signalled through an
 * eventfd, a pending quit code, and Qt-backed timers. Other threads queue work under queue_mu_ and
 * wake the Dispatcher with one custom event. take drains sent tasks, then posted tasks, messages,
 * due timers and quit, in that order. in_pump_ keeps wakes from dispatching behind a running
 * message pump.
 */
#include "platform/ui/backend/core.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/ui/backend/keys.h"

namespace vqr::platform::ui::backend {

// Lives on the UI thread and turns the custom wake event and Qt timer events into Core calls;
// every other event goes to QObject.
class Dispatcher : public QObject {
public:
    explicit Dispatcher(Core& core) : core_(core) {}
    static QEvent::Type wake_type() {
        // Registered once per process; the static local's initialization is thread-safe.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != wake_type()) return QObject::event(e);
        core_.on_wake();
        return true;
    }
    void timerEvent(QTimerEvent* e) override { core_.on_timer(e->timerId()); }

private:
    Core& core_;
};

namespace {

// Stored with release after construction, so get() on another thread sees a fully built Core.
std::atomic<Core*> g_core{nullptr};
std::mutex g_start_mu;

// Marks the UI thread as pumping for the life of the guard (or as not pumping).
class PumpFlag {
public:
    // Saves the old value and restores it on destruction, so nested guards, such as a task run
    // inside a pump, unwind correctly.
    PumpFlag(bool& flag, bool value) : flag_(flag), saved_(std::exchange(flag, value)) {}
    ~PumpFlag() { flag_ = saved_; }
    PumpFlag(const PumpFlag&) = delete;
    PumpFlag& operator=(const PumpFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

// The constructing thread becomes the UI thread; the eventfd is non-blocking so run_sent's read
// returns at once when nothing was sent.
Core::Core()
    : ui_thread_(std::this_thread::get_id()), dispatcher_(new Dispatcher(*this)), sent_event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Core* Core::get() { return g_core.load(std::memory_order_acquire); }

Core* Core::start() {
    std::lock_guard lock(g_start_mu);
    // Repeat calls return the existing core only on its UI thread; callers on any other thread get
    // null.
    if (Core* core = get()) return core->on_ui_thread() ? core : nullptr;
    if (QCoreApplication::instance() == nullptr) {
        // Qt keeps references to argc and argv for the life of the application.
        static int argc = 1;
        static char arg0[] = "vqr";
        static char* argv[] = {arg0, nullptr};
        new QApplication(argc, argv);
        // Closing the last window must not end the application.
        QApplication::setQuitOnLastWindowClosed(false);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
               QCoreApplication::instance()->thread() != QThread::currentThread()) {
        // An existing application that is not a QApplication, or that runs on another thread,
        // cannot host widgets for this thread.
        return nullptr;
    }
    Core* core = new Core();
    install_key_tracker();
    g_core.store(core, std::memory_order_release);
    return core;
}

// The endpoint is opened on the first window. The handle comes from the lease, skipping any still
// in the table, and the full live list is published again; 0 is returned on failure, with the
// record left unchanged.
Hwnd Core::add(const RecordPtr& record) {
    std::lock_guard lock(table_mu_);
    if (!endpoint_) {
        endpoint_ = Endpoint::open(&handle_remote_request);
        if (!endpoint_) return 0;
    }
    const Hwnd h = endpoint_->lease().allocate([this](Hwnd c) { return table_.count(c) != 0; });
    if (h == 0) return 0;
    record->hwnd = h;
    table_.emplace(h, record);
    std::vector<Hwnd> live;
    for (const auto& [handle, r] : table_) live.push_back(handle);
    endpoint_->lease().publish(live);
    return h;
}

// An unknown handle is ignored; removing the last window releases the endpoint, and with it the
// slot.
void Core::remove(Hwnd hwnd) {
    std::unique_ptr<Endpoint> closing;
    {
        std::lock_guard lock(table_mu_);
        if (table_.erase(hwnd) == 0 || !endpoint_) return;
        if (table_.empty()) {
            // The last window gone: give the slot back so a later window uses the root then current.
            closing = std::move(endpoint_);
        } else {
            std::vector<Hwnd> live;
            for (const auto& [handle, r] : table_) live.push_back(handle);
            endpoint_->lease().publish(live);
        }
    }
    // Joined outside the lock: the endpoint's thread may be waiting for it.
    closing.reset();
}

RecordPtr Core::find(Hwnd hwnd) const {
    std::lock_guard lock(table_mu_);
    const auto it = table_.find(hwnd);
    return it == table_.end() ? nullptr : it->second;
}

std::vector<RecordPtr> Core::records() const {
    std::lock_guard lock(table_mu_);
    std::vector<RecordPtr> out;
    for (const auto& [h, r] : table_) out.push_back(r);
    // Sorted by handle so automation lists windows in a stable order.
    std::sort(out.begin(), out.end(), [](const RecordPtr& a, const RecordPtr& b) { return a->hwnd < b->hwnd; });
    return out;
}

// 0 while no window has opened an endpoint.
std::uint32_t Core::slot() const {
    std::lock_guard lock(table_mu_);
    return endpoint_ ? endpoint_->lease().slot() : 0;
}

void Core::wake() {
    {
        std::lock_guard lock(queue_mu_);
        // Only one wake event is outstanding at a time; on_wake clears the flag before draining,
        // so a post made during the drain sends a fresh event.
        if (std::exchange(wake_pending_, true)) return;
    }
    QCoreApplication::postEvent(dispatcher_, new QEvent(Dispatcher::wake_type()));
}

void Core::post(const Msg& msg) {
    {
        std::lock_guard lock(queue_mu_);
        posted_.push_back(Posted{msg, {}});
    }
    wake();
}

void Core::post_task(std::function<void()> task) {
    {
        std::lock_guard lock(queue_mu_);
        posted_.push_back(Posted{{}, std::move(task)});
    }
    wake();
}

void Core::send_task(std::function<void()> task) {
    {
        std::lock_guard lock(queue_mu_);
        sent_.push_back(std::move(task));
    }
    const std::uint64_t one = 1;
    // Adds to the eventfd counter that run_sent reads back; the write's result is not used.
    [[maybe_unused]] const ssize_t n = ::write(sent_event_.get(), &one, sizeof(one));
    wake();
}

void Core::post_quit(int code) {
    {
        std::lock_guard lock(queue_mu_);
        quit_code_ = code;
    }
    wake();
}

void Core::run_sent() {
    std::uint64_t count = 0;
    // The read resets the eventfd counter. Each task is taken under the lock but run outside it,
    // so a task may send more tasks without deadlocking.
    [[maybe_unused]] const ssize_t n = ::read(sent_event_.get(), &count, sizeof(count));
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(queue_mu_);
            if (sent_.empty()) return;
            task = std::move(sent_.front());
            sent_.pop_front();
        }
        task();
    }
}

void Core::on_wake() {
    {
        std::lock_guard lock(queue_mu_);
        wake_pending_ = false;
    }
    run_sent();
    // Outside a pump, queued messages are dispatched here; inside one, they are left for the
    // pump's caller to take through next.
    if (!in_pump_) dispatch_queued();
}

// A quit request stays queued: only a message pump ends on it.
void Core::dispatch_queued() {
    Msg msg;
    while (take(msg, true, false)) dispatch(msg);
}

// Stale Qt timer ids are ignored. Several firings before the next take collapse into one due flag,
// and so into one WM_TIMER.
void Core::on_timer(int qt_timer) {
    const auto key = timer_keys_.find(qt_timer);
    if (key == timer_keys_.end()) return;
    timers_[key->second].due = true;
    if (!in_pump_) dispatch_queued();
}

// Returns the first due timer in key order (window, then id); with remove false it only peeks.
std::optional<Msg> Core::take_due_timer(bool remove) {
    for (auto& [key, timer] : timers_) {
        if (!timer.due) continue;
        if (remove) timer.due = false;
        return Msg{key.first, WM_TIMER, key.second, 0};
    }
    return std::nullopt;
}

// Tasks at the front of the posted queue are run and dropped even when only peeking, until a
// message or an empty queue is reached; then come due timers, and quit only when with_quit is set.
bool Core::take(Msg& out, bool remove, bool with_quit) {
    for (;;) {
        run_sent();
        std::function<void()> task;
        {
            std::lock_guard lock(queue_mu_);
            if (!posted_.empty()) {
                if (!posted_.front().task) {
                    out = posted_.front().msg;
                    if (remove) posted_.pop_front();
                    return true;
                }
                task = std::move(posted_.front().task);
                posted_.pop_front();
            }
        }
        if (!task) break;
        // A task runs with in_pump_ false, so a wake during the task dispatches directly.
        PumpFlag flag(in_pump_, false);
        task();
    }
    if (const auto timer = take_due_timer(remove)) {
        out = *timer;
        return true;
    }
    std::lock_guard lock(queue_mu_);
    if (!with_quit || !quit_code_) return false;
    // The quit code travels as wParam; it stays pending unless remove is set.
    out = Msg{0, WM_QUIT, static_cast<WParam>(*quit_code_), 0};
    if (remove) quit_code_.reset();
    return true;
}

bool Core::next(Msg& out, bool wait, bool remove) {
    // Example: with wait false and nothing queued, take fails, pump(false) runs one pass, take
    // fails again, and false is returned; with wait true it blocks in the pump until something
    // arrives.
    for (bool pumped = false;; pumped = true) {
        if (take(out, remove, true)) return true;
        if (pumped && !wait) return false;
        pump(wait);
    }
}

void Core::pump(bool wait) {
    // in_pump_ is true during the pass so on_wake and on_timer leave queued messages to this
    // pump's caller.
    PumpFlag flag(in_pump_, true);
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    // Windows closed during the pass are deleted here, since no Qt loop of ours runs above.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

LResult Core::dispatch(const Msg& msg) {
    const RecordPtr record = find(msg.hwnd);
    // Messages for handles no longer in the table are dropped and yield 0.
    return record ? call(record, msg.message, msg.wParam, msg.lParam) : 0;
}

LResult Core::call(const RecordPtr& record, Uint message, WParam wParam, LParam lParam) {
    if (!record->proc) return 0;
    // The procedure runs with in_pump_ false, so wakes during it dispatch directly unless it pumps
    // on its own.
    PumpFlag flag(in_pump_, false);
    return record->proc(record->hwnd, message, wParam, lParam);
}

// Setting the same window and id again replaces the old timer; 0 ms becomes 1 ms, and a Qt timer
// id of 0 means failure.
bool Core::set_timer(Hwnd hwnd, Uint id, Uint elapse_ms) {
    if (!find(hwnd)) return false;
    kill_timer(hwnd, id);
    const int qt_id = dispatcher_->startTimer(static_cast<int>(std::max<Uint>(elapse_ms, 1)));
    if (qt_id == 0) return false;
    timers_[{hwnd, id}] = Timer{qt_id, false};
    timer_keys_[qt_id] = {hwnd, id};
    return true;
}

bool Core::kill_timer(Hwnd hwnd, Uint id) {
    const auto it = timers_.find({hwnd, id});
    if (it == timers_.end()) return false;
    dispatcher_->killTimer(it->second.qt_id);
    timer_keys_.erase(it->second.qt_id);
    timers_.erase(it);
    return true;
}

void Core::kill_timers(Hwnd hwnd) {
    // timers_ is ordered by (window, id), so lower_bound at id 0 lands on the window's first timer
    // and the loop ends at the next window.
    for (auto it = timers_.lower_bound({hwnd, 0}); it != timers_.end() && it->first.first == hwnd;) {
        dispatcher_->killTimer(it->second.qt_id);
        timer_keys_.erase(it->second.qt_id);
        it = timers_.erase(it);
    }
}

}  // namespace vqr::platform::ui::backend
