#pragma once
// Structured forms of the dialog and menu resources, shared by the resource loader and the UI layer.
// Styles keep the Windows numeric values so templates read like the dialogs they describe.
#include <cstdint>
#include <string>
#include <vector>

namespace vqr::platform::res {

// Window and control styles (Windows' values).
enum : std::uint32_t {
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u,
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_CAPTION = 0x00C00000u,
    WS_BORDER = 0x00800000u,
    WS_VSCROLL = 0x00200000u,
    WS_HSCROLL = 0x00100000u,
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,
    WS_GROUP = 0x00020000u,
    WS_TABSTOP = 0x00010000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_MAXIMIZEBOX = 0x00010000u,

    DS_MODALFRAME = 0x0080u,
    DS_SETFOREGROUND = 0x0200u,
    DS_CENTER = 0x0800u,

    BS_PUSHBUTTON = 0x0u,
    BS_DEFPUSHBUTTON = 0x1u,
    BS_CHECKBOX = 0x2u,
    BS_AUTOCHECKBOX = 0x3u,
    BS_RADIOBUTTON = 0x4u,
    BS_GROUPBOX = 0x7u,
    BS_AUTORADIOBUTTON = 0x9u,
    BS_OWNERDRAW = 0xBu,
    BS_TYPEMASK = 0xFu,

    SS_LEFT = 0x0u,
    SS_CENTER = 0x1u,
    SS_RIGHT = 0x2u,
    SS_ICON = 0x3u,
    SS_BLACKRECT = 0x4u,
    SS_BITMAP = 0xEu,
    SS_TYPEMASK = 0x1Fu,
    SS_NOTIFY = 0x100u,
    SS_CENTERIMAGE = 0x200u,
    SS_SUNKEN = 0x1000u,

    ES_MULTILINE = 0x4u,
    ES_AUTOVSCROLL = 0x40u,
    ES_READONLY = 0x800u,

    LVS_REPORT = 0x1u,
    LVS_NOCOLUMNHEADER = 0x4000u,

    PBS_SMOOTH = 0x1u,
};

// Extended styles.
enum : std::uint32_t {
    WS_EX_TOPMOST = 0x8u,
    WS_EX_TOOLWINDOW = 0x80u,
    WS_EX_RTLREADING = 0x2000u,
    WS_EX_STATICEDGE = 0x20000u,
};

// One control of a dialog. Coordinates are in dialog units, as in the source.
struct ControlTemplate {
    int id = -1;              // numeric control id (-1 for IDC_STATIC)
    std::string className;    // "STATIC", "BUTTON", "EDIT", "LISTBOX", "SysListView32",
                              // "msctls_progress32", "RichEdit20W", or a registered custom class
    std::string text;         // caption; for pictures the resource id as text ("#123" or "123")
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string fontFace;     // empty when the template names no font
    int fontPoints = 0;
    std::vector<ControlTemplate> controls;
};

// Menu item flags (Windows' values).
enum : std::uint32_t {
    MF_GRAYED = 0x1u,
    MF_CHECKED = 0x8u,
    MF_POPUP = 0x10u,
    MF_OWNERDRAW = 0x100u,
    MF_SEPARATOR = 0x800u,
};

struct MenuItem {
    int id = 0;                     // command id (0 for popups and separators)
    std::string text;
    std::uint32_t flags = 0;
    std::vector<MenuItem> children; // popup contents
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItem> items;
};

}  // namespace vqr::platform::res
