#pragma once
// Basic vocabulary of the window layer: handles, message parameters, message numbers and the
// small value types the rest of the API passes around. Numbers keep their Windows values so
// messages and results read the same on both sides of a process boundary.
#include <cstdint>
#include <string>

namespace vqr::platform::ui {

// A window handle: (slot << 20) | counter. The slot (1..4095) is taken per process and root
// (see platform/ui/backend/slot_files.h), the counter numbers the windows that slot ever made,
// so a handle names one window in every process of the same root. 0 is no window.
using Hwnd = std::uint32_t;
using Uint = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers.
enum : Uint {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ENDSESSION = 0x0016,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_COPYDATA = 0x004A,
    // F1 in a dialog: wParam the dialog id of the control with the focus (0 for none or the
    // dialog itself), lParam that control's handle (the dialog's when none). Windows passes a
    // HELPINFO pointer instead; ids and handles travel between processes, pointers do not.
    WM_HELP = 0x0053,
    // A right click into a dialog: wParam the control under the cursor (the dialog when none),
    // lParam the cursor's screen position (make_lparam(x, y)). A procedure that answers 0 leaves
    // it to the system menu.
    WM_CONTEXTMENU = 0x007B,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_POWERBROADCAST = 0x0218,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// Notification codes, check states, owner-draw values.
enum : Uint {
    BN_CLICKED = 0,
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    BST_INDETERMINATE = 2,
    ODT_MENU = 1,
    ODT_BUTTON = 4,
    ODS_SELECTED = 0x1,
    ODS_GRAYED = 0x2,
    ODS_DISABLED = 0x4,
    ODS_CHECKED = 0x8,
    ODS_FOCUS = 0x10,
};

// WM_ACTIVATE's wParam and WM_POWERBROADCAST's suspend event.
enum : Uint {
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    PBT_APMSUSPEND = 4,
};

// Dialog and message box results.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Show commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

constexpr WParam make_wparam(std::uint16_t low, std::uint16_t high) { return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16); }
constexpr LParam make_lparam(std::int16_t low, std::int16_t high) {
    return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr std::uint16_t loword(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t hiword(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Edges in pixels; right and bottom are exclusive, as in a Windows RECT.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0x00BBGGRR, as a COLORREF.
using ColorRef = std::uint32_t;
constexpr ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr std::uint8_t red_of(ColorRef c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t green_of(ColorRef c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t blue_of(ColorRef c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// A font request; weight on the 100..900 scale (400 normal, 700 bold).
struct Font {
    std::string face;
    int points = 0;
    int weight = 400;
    bool underline = false;
};

// The payload of WM_COPYDATA, pointed to by lParam. The bytes cross process boundaries.
struct CopyData {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// One message as the loop functions hand it out.
struct Msg {
    Hwnd hwnd = 0;
    Uint message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace vqr::platform::ui
