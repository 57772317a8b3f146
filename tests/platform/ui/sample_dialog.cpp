/*
 * Builds the sample dialog's template, registers the window class of its gauge control and makes
 * plain PNG pictures. The gauge entry of the template names kGaugeClass, so register_gauge_class
 * must run before a dialog is created from the template, as ui_peer's dialog mode does. The
 * picture control's text "#7001" matches kPictureId, which ui_peer's image lookup answers with
 * png_of, so the template, the class and the picture bytes are used together.
 */
#include "tests/platform/ui/sample_dialog.h"

#include <QBuffer>
#include <QImage>

#include "platform/ui/window.h"

namespace vqr::test::sample {
namespace res = platform::res;
namespace ui = platform::ui;

res::DialogTemplate dialog_template() {
    // Every control ORs this in except kHidden, which takes WS_CHILD alone so that it is created
    // without WS_VISIBLE.
    constexpr std::uint32_t child = res::WS_CHILD | res::WS_VISIBLE;
    res::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Sample status";
    t.cx = 240;
    t.cy = 200;
    t.style = res::WS_POPUP | res::WS_CAPTION | res::WS_SYSMENU | res::DS_MODALFRAME;
    t.fontFace = "DejaVu Sans";
    t.fontPoints = 8;
    // Each entry gives id, class, text, x, y, width, height and style, with the extended style as
    // an optional ninth field (only kRich sets one).
    t.controls = {
        {kText, "STATIC", "&Printer is ready", 8, 8, 120, 10, child | res::SS_LEFT},
        {kPicture, "STATIC", "#7001", 140, 8, 20, 20, child | res::SS_BITMAP},
        {kCheck, "BUTTON", "Show &alerts", 8, 24, 100, 10, child | res::BS_AUTOCHECKBOX | res::WS_TABSTOP},
        {kGroup, "BUTTON", "Ink", 4, 40, 232, 40, child | res::BS_GROUPBOX},
        {kProgress, "msctls_progress32", "", 8, 52, 100, 8, child},
        {kGauge, kGaugeClass, "gauge", 120, 50, 40, 24, child},
        {kMultiLine, "EDIT", "line one\nline two", 8, 84, 110, 24, child | res::ES_MULTILINE | res::ES_READONLY},
        {kRich, "RichEdit20W", "rich", 124, 84, 110, 24, child, res::WS_EX_RTLREADING},
        {kList, "SysListView32", "", 8, 112, 110, 40, child | res::LVS_REPORT},
        {kOwnerDraw, "BUTTON", "", 124, 112, 30, 14, child | res::BS_OWNERDRAW},
        {kHidden, "BUTTON", "Hidden", 160, 112, 40, 14, res::WS_CHILD},
        {kDisabled, "BUTTON", "Disabled", 124, 132, 80, 10, child | res::WS_DISABLED | res::BS_AUTOCHECKBOX},
        {kManualCheck, "BUTTON", "Manual", 124, 144, 80, 10, child | res::BS_CHECKBOX},
        {ui::IDOK, "BUTTON", "OK", 130, 180, 50, 14, child | res::BS_DEFPUSHBUTTON | res::WS_TABSTOP},
        {ui::IDCANCEL, "BUTTON", "Cancel", 184, 180, 50, 14, child | res::WS_TABSTOP},
    };
    return t;
}

void register_gauge_class() {
    // The function-local static makes the registration run once per process; every later call only
    // reads the stored flag.
    static const bool registered = ui::register_window_class(kGaugeClass, [](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
        if (m != ui::WM_PAINT) return ui::def_window_proc(h, m, w, l);
        // In this window layer a WM_PAINT carries the Painter in wParam; the gauge fills its
        // bounds with kGaugeColour and frames them in black.
        auto* painter = reinterpret_cast<ui::Painter*>(w);
        const ui::Rect r = painter->bounds();
        painter->fill_rect(r, kGaugeColour);
        painter->frame_rect(r, ui::rgb(0, 0, 0));
        return 0;
    });
    (void)registered;
}

// The PNG encoder writes through a QBuffer into an in-memory QByteArray, whose bytes are then
// copied into the returned string; Format_RGB32 gives an opaque picture.
std::string png_of(int width, int height, ui::ColorRef colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(ui::red_of(colour), ui::green_of(colour), ui::blue_of(colour)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace vqr::test::sample
