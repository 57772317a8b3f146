// Helper program of the window-layer tests: a real second process that owns windows.
//   ui_peer echo HWND   a window answering the messages of peer_protocol.h; announces itself to HWND
//   ui_peer dialog      the sample dialog, modal; OK asks "Really?" (yes/no) and the answer ends
//                       the dialog; the exit code is the dialog's result
//   ui_peer post HWND MESSAGE WPARAM LPARAM
//                       posts one message from a process without windows; exit code 0 when taken
//   ui_peer send HWND MESSAGE WPARAM LPARAM
//                       sends one message the same way; exit code 0 when handled
//   ui_peer raw post|send HWND MESSAGE WPARAM LPARAM
//                       writes that request to the window's process itself, past the checks of
//                       the sending side, as a process of other code would
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/backend/remote.h"
#include "platform/ui/backend/slot_files.h"
#include "platform/ui/dialog.h"
#include "platform/ui/loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/peer_protocol.h"
#include "tests/platform/ui/sample_dialog.h"

namespace ui = vqr::platform::ui;
namespace peer = vqr::test::peer;

namespace {

int run_echo(ui::Hwnd test_window) {
    ui::WindowParams params;
    params.caption = "peer";
    params.proc = [test_window](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
        switch (m) {
        case peer::kPing:
            ui::post_message(test_window, peer::kPong, w + 1, static_cast<ui::LParam>(h));
            return 0;
        case peer::kDouble:
            return static_cast<ui::LResult>(w * 2);
        case peer::kHang:
            std::this_thread::sleep_for(std::chrono::milliseconds(l));
            return 1;
        case ui::WM_COPYDATA: {
            const auto* in = reinterpret_cast<const ui::CopyData*>(l);
            std::string bytes(static_cast<const char*>(in->lpData), in->cbData);
            bytes.assign(bytes.rbegin(), bytes.rend());
            const ui::CopyData out{in->dwData + 1, static_cast<std::uint32_t>(bytes.size()), bytes.data()};
            ui::send_message(test_window, ui::WM_COPYDATA, h, reinterpret_cast<ui::LParam>(&out));
            return static_cast<ui::LResult>(in->cbData);
        }
        case ui::WM_CLOSE:
            ui::destroy_window(h);
            ui::post_quit_message(peer::kExitCode);
            return 0;
        default:
            return ui::def_window_proc(h, m, w, l);
        }
    };
    const ui::Hwnd hwnd = ui::create_window(params);
    if (hwnd == 0 || !ui::post_message(test_window, peer::kReady, hwnd, 0)) return 2;
    return ui::run_message_loop({});
}

int run_dialog() {
    namespace sample = vqr::test::sample;
    sample::register_gauge_class();
    ui::DialogParams params;
    params.images = [](int id) -> std::optional<std::string> {
        if (id != sample::kPictureId) return std::nullopt;
        return sample::png_of(24, 24, sample::kPictureColour);
    };
    params.proc = [](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam) -> ui::LResult {
        if (m != ui::WM_COMMAND || ui::loword(w) != ui::IDOK) return 0;
        ui::end_dialog(h, ui::message_box(h, "Really?", "Confirm", ui::MB_YESNO | ui::MB_ICONQUESTION));
        return 1;
    };
    return static_cast<int>(ui::dialog_box(sample::dialog_template(), params));
}

// The request of the window layer's transport, written here; true when the window's process took it.
bool raw_request(const std::string& kind, ui::Hwnd hwnd, ui::Uint message, ui::WParam wParam, ui::LParam lParam) {
    namespace be = ui::backend;
    be::WireWriter w;
    w.u8(static_cast<std::uint8_t>(kind == "post" ? be::RequestKind::post : be::RequestKind::send)).u32(hwnd).u32(message).u64(wParam).i64(lParam);
    if (kind == "send") w.u8(0).u64(0).bytes({});
    const auto answer = be::remote_call(be::slot_of(hwnd), w.data(), 5000);
    return answer && be::WireReader(*answer).u8() == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "echo") {
        return run_echo(static_cast<ui::Hwnd>(std::strtoul(argv[2], nullptr, 0)));
    }
    if (argc == 2 && std::string(argv[1]) == "dialog") return run_dialog();
    const bool raw = argc == 7 && std::string(argv[1]) == "raw";
    if (argc == 6 || raw) {
        const std::string kind = argv[raw ? 2 : 1];
        const int first = raw ? 3 : 2;
        const auto number = [&](int i) { return std::strtoll(argv[first + i], nullptr, 0); };
        const auto hwnd = static_cast<ui::Hwnd>(number(0));
        const auto message = static_cast<ui::Uint>(number(1));
        const auto wParam = static_cast<ui::WParam>(number(2));
        const auto lParam = static_cast<ui::LParam>(number(3));
        if (raw) return raw_request(kind, hwnd, message, wParam, lParam) ? 0 : 1;
        if (kind == "post") return ui::post_message(hwnd, message, wParam, lParam) ? 0 : 1;
        if (kind == "send") return ui::send_message_timeout(hwnd, message, wParam, lParam, 5000) ? 0 : 1;
    }
    return 64;
}
