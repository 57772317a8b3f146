/*
 * Opens the ink shop's order page for the printer recorded in the library state. The order address
 * comes from the driver's ink-order configuration. The question text and an optional address
 * prefix come from the resource module. The model's data file decides whether the question is
 * shown first, and a cancelled question ends the call before anything opens.
 */
#include "ink_order/buy_now_url.h"

#include <string>

#include "foundation/config/driver_files.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/shop_url.h"
#include "platform/profile/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_ops.h"
#include "session/library_state.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr const char* DEFAULT_ASK_CAPTION = "Online Ink Purchase Utility";

// The question before the shop opens; true when the user goes on.
bool AskBeforeOpening(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule) {
    const std::string strText = platform::res::module_string(pModule, IDS_BUYINK_ASK);
    std::string strCaption = platform::res::module_string(pModule, IDS_BUYINK_ASK_CAPTION);
    // An empty caption resource falls back to the built-in caption, so the box never shows a blank
    // title.
    if (strCaption.empty()) strCaption = DEFAULT_ASK_CAPTION;
    const int iAnswer = ui::message_box(hWnd, strText, strCaption, ui::MB_OKCANCEL | ui::MB_ICONINFORMATION);
    // The owner may be 0; only a real window is repainted after the box closes.
    if (hWnd != 0) ui::invalidate_window(hWnd);
    return iAnswer == ui::IDOK;
}

}  // namespace

void OpenBuyNowURL(ui::Hwnd hWnd, std::string_view strExtra) {
    TraceScope scope("OpenBuyNowURL");
    TraceWrite(scope, "OpenBuyNowURL() : start");
    const CBaseInfo cBaseInfo = GetLibraryState().CopyBaseInfo();
    std::string strUrl;
    // A failed lookup clears the address, so only the prefix and the extra text remain.
    if (!GetNewInkOrderURL("INK_OrderURL", cBaseInfo.GetDriverName(), PARAM_TYPE_DRIVERNAME, strUrl)) strUrl.clear();
    const platform::res::ResourceModule* pModule = GetResourceModule();
    // Asked unless the model's data file says otherwise; with no data file known it is asked.
    const bool bAsk = cBaseInfo.GetDataFileName().empty() ||
                      platform::profile::read_int(cBaseInfo.GetDataFileName(), cBaseInfo.GetModelID(), "BuyInkMsgDlg", 1) == 1;
    if (bAsk && !AskBeforeOpening(hWnd, pModule)) return;
    const std::string strPrefix = platform::res::module_string(pModule, IDS_BUYINK_URL_PREFIX);
    // The order is prefix, then address, then extra text: prefix "p/", address "a" and extra "?x"
    // give "p/a?x".
    if (!strPrefix.empty()) strUrl = strPrefix + strUrl;
    strUrl += strExtra;
    TraceWrite(scope, "open url = %s\n", strUrl.c_str());
    ui::shell_open(strUrl, {});
}

}  // namespace vqr
