/*
 * Offers the support button only when the model has a support page, and shows it only while the
 * panel is enabled.
 */
#include "status_window/views/support_view.h"

namespace vqr {

namespace {
constexpr PANELITEM kItems[] = {{IDC_SUPPORT_BTN, LAYOUT_ALL}};
}

CSupportView::CSupportView() : CViewPanel(kItems) {}

bool CSupportView::Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    // A kind of 0 keeps the button out of every layout, so GetSize of this panel is zero.
    m_bAllowed = names.iSupportKind != 0;
    return CViewPanel::Initialize(hWnd, pModule, names);
}

}  // namespace vqr
