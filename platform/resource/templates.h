#pragma once
// Structured forms of the dialog and menu resources, shared by the resource loader and the UI layer.
// Styles keep the Windows numeric values so templates read like the dialogs they describe.
#include <cstdint>
#include <string>
#include <utility>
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
    WS_OVERLAPPED = 0x0u,
    WS_CLIPSIBLINGS = 0x04000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_DLGFRAME = 0x00400000u,

    DS_3DLOOK = 0x0004u,
    DS_FIXEDSYS = 0x0008u,
    DS_SETFONT = 0x0040u,
    DS_MODALFRAME = 0x0080u,
    DS_SETFOREGROUND = 0x0200u,
    DS_CONTROL = 0x0400u,
    DS_CENTER = 0x0800u,

    BS_PUSHBUTTON = 0x0u,
    BS_DEFPUSHBUTTON = 0x1u,
    BS_CHECKBOX = 0x2u,
    BS_AUTOCHECKBOX = 0x3u,
    BS_RADIOBUTTON = 0x4u,
    BS_3STATE = 0x5u,
    BS_AUTO3STATE = 0x6u,
    BS_GROUPBOX = 0x7u,
    BS_AUTORADIOBUTTON = 0x9u,
    BS_OWNERDRAW = 0xBu,
    BS_TYPEMASK = 0xFu,
    BS_LEFTTEXT = 0x20u,
    BS_ICON = 0x40u,
    BS_BITMAP = 0x80u,
    BS_MULTILINE = 0x2000u,
    BS_FLAT = 0x8000u,

    SS_LEFT = 0x0u,
    SS_CENTER = 0x1u,
    SS_RIGHT = 0x2u,
    SS_ICON = 0x3u,
    SS_BLACKRECT = 0x4u,
    SS_OWNERDRAW = 0xDu,
    SS_BITMAP = 0xEu,
    SS_TYPEMASK = 0x1Fu,
    SS_NOPREFIX = 0x80u,
    SS_NOTIFY = 0x100u,
    SS_CENTERIMAGE = 0x200u,
    SS_REALSIZEIMAGE = 0x800u,
    SS_SUNKEN = 0x1000u,

    ES_LEFT = 0x0u,
    ES_CENTER = 0x1u,
    ES_RIGHT = 0x2u,
    ES_MULTILINE = 0x4u,
    ES_AUTOVSCROLL = 0x40u,
    ES_AUTOHSCROLL = 0x80u,
    ES_READONLY = 0x800u,
    ES_WANTRETURN = 0x1000u,
    ES_NUMBER = 0x2000u,

    LVS_REPORT = 0x1u,
    LVS_SINGLESEL = 0x4u,
    LVS_SHOWSELALWAYS = 0x8u,
    LVS_NOCOLUMNHEADER = 0x4000u,

    PBS_SMOOTH = 0x1u,
    PBS_VERTICAL = 0x4u,
};

// Extended styles.
enum : std::uint32_t {
    WS_EX_DLGMODALFRAME = 0x1u,
    WS_EX_NOPARENTNOTIFY = 0x4u,
    WS_EX_TOPMOST = 0x8u,
    WS_EX_TRANSPARENT = 0x20u,
    WS_EX_TOOLWINDOW = 0x80u,
    WS_EX_WINDOWEDGE = 0x100u,
    WS_EX_CLIENTEDGE = 0x200u,
    WS_EX_RTLREADING = 0x2000u,
    WS_EX_STATICEDGE = 0x20000u,
    WS_EX_APPWINDOW = 0x40000u,
    WS_EX_LAYOUTRTL = 0x400000u,
};

// One control of a dialog. Coordinates are in dialog units, as in the source.
struct ControlTemplate {
    int id = -1;            // numeric control id (-1 for IDC_STATIC)
    std::string className;  // "STATIC", "BUTTON", "EDIT", "LISTBOX", "SysListView32",
                            // "msctls_progress32", "RichEdit20W", or a registered custom class
    std::string text;       // caption; for pictures the resource id as text ("#123" or "123")
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;

    friend bool operator==(const ControlTemplate&, const ControlTemplate&) = default;
};

// A visible child control, for dialogs whose templates are built in code.
inline ControlTemplate child_control(int id, std::string className, std::string text, int x, int y, int cx, int cy,
                                     std::uint32_t style) {
    return ControlTemplate{id, std::move(className), std::move(text), x, y, cx, cy, WS_CHILD | WS_VISIBLE | style, 0};
}

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string fontFace;  // empty when the template names no font
    int fontPoints = 0;
    std::vector<ControlTemplate> controls;

    friend bool operator==(const DialogTemplate&, const DialogTemplate&) = default;
};

// A visible modal dialog with a caption and a system menu, for templates built in code.
inline DialogTemplate modal_dialog(std::string caption, int cx, int cy, std::vector<ControlTemplate> controls) {
    DialogTemplate t;
    t.caption = std::move(caption);
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.controls = std::move(controls);
    return t;
}

// Menu item flags (Windows' values).
enum : std::uint32_t {
    MF_GRAYED = 0x1u,
    MF_CHECKED = 0x8u,
    MF_POPUP = 0x10u,
    MF_OWNERDRAW = 0x100u,
    MF_SEPARATOR = 0x800u,
};

struct MenuItem {
    int id = 0;  // command id (0 for popups and separators)
    std::string text;
    std::uint32_t flags = 0;
    std::vector<MenuItem> children;  // popup contents

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItem> items;

    friend bool operator==(const MenuTemplate&, const MenuTemplate&) = default;
};

}  // namespace vqr::platform::res
