#include "platform/ui/backend/remote.h"

#include <chrono>
#include <condition_variable>

#include "platform/core/local_socket.h"
#include "platform/ui/backend/socket_io.h"

namespace vqr::platform::ui::backend {
namespace {

struct PointerMessage {
    Uint message;
    bool null_allowed;  // a null pointer names nothing and may cross
};

// Messages that carry a pointer. Our procedures take the painter of WM_PAINT, the records of
// WM_DRAWITEM and WM_MEASUREITEM and the parameters of WM_CREATE and WM_INITDIALOG for granted.
// Control classes take the data block of their commands at WM_USER in lParam; a command without
// a block carries null. The higher private messages carry numbers and window handles only.
constexpr PointerMessage kPointerMessages[] = {
    {WM_CREATE, false}, {WM_PAINT, false}, {WM_DRAWITEM, false}, {WM_MEASUREITEM, false},
    {WM_INITDIALOG, false}, {WM_USER, true},
};

void reply(int fd, const WireWriter& w) { write_frame(fd, w.data()); }

void handle_post(Core& core, int fd, WireReader& r) {
    const Hwnd hwnd = r.u32();
    const Uint message = r.u32();
    const WParam wParam = r.u64();
    const LParam lParam = r.i64();
    const bool accepted = r.ok() && crosses_processes(message, lParam, true) && core.find(hwnd) != nullptr;
    if (accepted) core.post(Msg{hwnd, message, wParam, lParam});
    reply(fd, WireWriter().u8(accepted ? 1 : 0));
}

void handle_send(Core& core, const std::shared_ptr<UniqueFd>& conn, WireReader& r) {
    const Hwnd hwnd = r.u32();
    const Uint message = r.u32();
    const WParam wParam = r.u64();
    const LParam lParam = r.i64();
    const bool has_copydata = r.u8() != 0;
    const std::uintptr_t dwData = r.u64();
    auto payload = std::make_shared<std::string>(r.bytes());
    if (!r.ok() || (message == WM_COPYDATA) != has_copydata || !crosses_processes(message, lParam, false) ||
        core.find(hwnd) == nullptr) {
        reply(conn->get(), WireWriter().u8(0).i64(0));
        return;
    }
    core.send_task([&core, conn, hwnd, message, wParam, lParam, has_copydata, dwData, payload] {
        const RecordPtr record = core.find(hwnd);
        if (!record) {
            reply(conn->get(), WireWriter().u8(0).i64(0));
            return;
        }
        CopyData copy{dwData, static_cast<std::uint32_t>(payload->size()), payload->data()};
        const LParam l = has_copydata ? reinterpret_cast<LParam>(&copy) : lParam;
        const LResult result = core.call(record, message, wParam, l);
        reply(conn->get(), WireWriter().u8(1).i64(result));
    });
}

void handle_automation(Core& core, const std::shared_ptr<UniqueFd>& conn, std::string body) {
    core.send_task([conn, body = std::move(body)] {
        WireReader r(body);
        r.u8();
        write_frame(conn->get(), execute_automation(r));
    });
}

}  // namespace

bool crosses_processes(Uint message, LParam lParam, bool posted) {
    if (message == WM_COPYDATA) return !posted;
    for (const PointerMessage& row : kPointerMessages) {
        if (row.message == message) return row.null_allowed && lParam == 0;
    }
    return true;
}

void handle_remote_request(UniqueFd connection, std::string body) {
    Core* core = Core::get();
    if (core == nullptr) return;
    auto conn = std::make_shared<UniqueFd>(std::move(connection));
    WireReader r(body);
    switch (static_cast<RequestKind>(r.u8())) {
    case RequestKind::post:
        handle_post(*core, conn->get(), r);
        break;
    case RequestKind::send:
        handle_send(*core, conn, r);
        break;
    case RequestKind::automation:
        handle_automation(*core, conn, std::move(body));
        break;
    }
}

std::optional<std::string> remote_call(std::uint32_t slot, const std::string& body, int timeout_ms) {
    UniqueFd conn = connect_local_socket(slot_socket_name(slot), 0);
    if (!conn || !write_frame(conn.get(), body)) return std::nullopt;
    // The UI thread keeps handling messages sent to it while it waits, so two processes that
    // send to each other (a reply sent from inside a handler) do not lock up.
    Core* core = Core::get();
    if (core && core->on_ui_thread()) return read_frame(conn.get(), timeout_ms, core->sent_event_fd(), [core] { core->run_sent(); });
    return read_frame(conn.get(), timeout_ms);
}

bool run_on_ui_thread(Core& core, const std::function<void()>& fn, int timeout_ms) {
    if (core.on_ui_thread()) {
        fn();
        return true;
    }
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    core.send_task([state, &fn] {
        {
            std::lock_guard lock(state->mu);
            if (state->abandoned) return;
            state->started = true;
        }
        fn();
        std::lock_guard lock(state->mu);
        state->done = true;
        state->cv.notify_all();
    });
    std::unique_lock lock(state->mu);
    if (timeout_ms >= 0 &&
        !state->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return state->done; }) && !state->started) {
        state->abandoned = true;
        return false;
    }
    state->cv.wait(lock, [&] { return state->done; });
    return true;
}

}  // namespace vqr::platform::ui::backend
