#pragma once
// Messages between the tests and the ui_peer helper program.
#include "platform/ui/types.h"

namespace vqr::test::peer {

using platform::ui::Uint;
using platform::ui::WM_USER;

enum : Uint {
    kReady = WM_USER + 100,   // peer -> test, posted: wParam = the peer's window
    kPing = WM_USER + 101,    // test -> peer, posted: wParam = n
    kPong = WM_USER + 102,    // peer -> test, posted: wParam = n + 1
    kDouble = WM_USER + 103,  // test -> peer, sent: answers wParam * 2
    kHang = WM_USER + 104,    // test -> peer, sent: the peer sleeps lParam ms, then answers 1
};

// WM_COPYDATA to the peer is answered with cbData and echoed back to the test window with
// dwData + 1 and the bytes reversed.
// WM_CLOSE ends the peer with this exit code.
constexpr int kExitCode = 7;

}  // namespace vqr::test::peer
