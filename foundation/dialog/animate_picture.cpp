/*
 * Drives a frame animation in a child window. Create places a window of a private class over a
 * placeholder control that it hides, then stores the object pointer as the window's user data; the
 * static WindowProc reads that pointer back and sends timer and paint messages to the object.
 * SetFrames decodes bitmaps from a resource module. Start resets to frame 0 and arms timer
 * ANIMATE_TIMER_ID, and each tick advances the index and repaints. WM_DESTROY zeroes the stored
 * handle, so Stop and the destructor then skip the dead window.
 */
#include "foundation/dialog/animate_picture.h"

#include <mutex>

#include "platform/ui/loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// The class is registered at most once per process, even with several pictures or threads; the
// proc given by any later call is not used.
void RegisterAnimateClass(ui::WindowProc proc) {
    static std::once_flag once;
    std::call_once(once, [&] { ui::register_window_class(ANIMATE_PICTURE_CLASS, std::move(proc)); });
}

}  // namespace

CAnimatePicture::~CAnimatePicture() {
    if (m_hWnd != 0 && ui::is_window(m_hWnd)) ui::destroy_window(m_hWnd);
}

bool CAnimatePicture::Create(ui::Hwnd hDialog, int iPlaceholderId, int cx, int cy) {
    const ui::Hwnd hPlaceholder = ui::get_dlg_item(hDialog, iPlaceholderId);
    const auto rect = ui::get_window_rect(hPlaceholder);
    if (!rect) return false;
    RegisterAnimateClass(&CAnimatePicture::WindowProc);
    ui::show_window(hPlaceholder, ui::SW_HIDE);
    ui::WindowParams params;
    params.className = ANIMATE_PICTURE_CLASS;
    params.parent = hDialog;
    params.child = true;
    params.id = iPlaceholderId;
    // Only the placeholder's top-left corner is used and the size comes from cx and cy: a corner
    // at (10,20) with cx 32 and cy 32 gives (10,20)-(42,52).
    params.rect = ui::Rect{rect->left, rect->top, rect->left + cx, rect->top + cy};
    params.visible = true;
    m_hWnd = ui::create_window(params);
    if (m_hWnd == 0) return false;
    // Until this line the user data is 0, so WindowProc ignores every message, including any sent
    // during creation.
    ui::set_user_data(m_hWnd, reinterpret_cast<std::uintptr_t>(this));
    return true;
}

void CAnimatePicture::SetFrames(const platform::res::ResourceModule& module, const std::vector<int>& aBitmapIds) {
    m_aFrames.clear();
    for (int id : aBitmapIds) {
        const auto bytes = module.data(platform::res::ResourceType::Bitmap, id);
        // A missing resource or a bitmap that fails to decode is dropped, so frame indices need
        // not match positions in aBitmapIds.
        auto image = bytes ? ui::Image::decode(*bytes) : std::nullopt;
        if (image) m_aFrames.push_back(std::move(*image));
    }
    // The index is reset because the old one could be past the end of the new list.
    m_iFrame = 0;
    if (m_hWnd) ui::invalidate_window(m_hWnd);
}

bool CAnimatePicture::Start(ui::Uint uPeriodMs) {
    if (m_hWnd == 0 || m_aFrames.empty()) return false;
    m_iFrame = 0;
    ui::invalidate_window(m_hWnd);
    return ui::set_timer(m_hWnd, ANIMATE_TIMER_ID, uPeriodMs) != 0;
}

void CAnimatePicture::Stop() {
    if (m_hWnd) ui::kill_timer(m_hWnd, ANIMATE_TIMER_ID);
}

void CAnimatePicture::OnTimer() {
    if (m_aFrames.empty()) return;
    // The index wraps after the last frame: with 3 frames it runs 0, 1, 2, 0.
    m_iFrame = (m_iFrame + 1) % static_cast<int>(m_aFrames.size());
    ui::invalidate_window(m_hWnd);
}

// The frame centred in the window.
void CAnimatePicture::OnPaint(ui::Painter& painter) const {
    if (m_aFrames.empty()) return;
    const ui::Image& frame = m_aFrames[static_cast<std::size_t>(m_iFrame)];
    const auto rect = ui::get_window_rect(m_hWnd);
    // Without a readable window rect the frame's own size is used, which puts the frame at 0,0; a
    // frame wider than the window gets a negative offset, e.g. 40 wide in 32 gives x = -4.
    const int cx = rect ? rect->width() : frame.width();
    const int cy = rect ? rect->height() : frame.height();
    const int x = (cx - frame.width()) / 2;
    const int y = (cy - frame.height()) / 2;
    painter.image(ui::Rect{x, y, x + frame.width(), y + frame.height()}, frame);
}

ui::LResult CAnimatePicture::WindowProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam) {
    auto* pThis = reinterpret_cast<CAnimatePicture*>(ui::user_data(hWnd));
    if (pThis == nullptr) return 0;
    switch (uMsg) {
    case ui::WM_TIMER:
        if (wParam == ANIMATE_TIMER_ID) pThis->OnTimer();
        return 0;
    case ui::WM_PAINT:
        pThis->OnPaint(*reinterpret_cast<ui::Painter*>(wParam));
        return 0;
    // The handle is cleared so that Stop and the destructor do not act on a destroyed window.
    case ui::WM_DESTROY:
        pThis->m_hWnd = 0;
        return 0;
    default:
        return 0;
    }
}

}  // namespace vqr
