/*
 * Runs the ink-order pop-up. On WM_INITDIALOG it styles the controls and takes the ink levels from
 * the order information; when the request held no levels, it reads the printer's status directly.
 * It then lays out the gauge and one meter per ink, fills them, sets the warning and main message,
 * and enables the buttons the order type allows. Meters are driven by WM_USER messages: wParam
 * carries a command and lParam an int block built by MeterBlock or InkMeterBlock. Remind me later,
 * Cancel, IDCANCEL and closing each save the check box to the printer's CInkOrder settings under
 * the user key and end the dialog, while Where to buy opens the shop page and leaves it open.
 */
#include "status_window/ink_order_popup/ink_order_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/buy_now_url.h"
#include "ink_order/ink_order.h"
#include "link/get_printer_status.h"
#include "platform/core/format.h"
#include "platform/profile/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "session/library_state.h"
#include "status/printer_status.h"
#include "status/status_info.h"
#include "status_window/ink_meter/ink_meter_info.h"
#include "status_window/views/button_panel.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr int IDI_INKORDER_PICTURE = 595;
constexpr int IDS_INKORDER_BUTTON = 31299;
constexpr int IDS_GAUGE_LABEL1 = 2600;
constexpr int IDS_GAUGE_LABEL2 = 2601;
constexpr int IDS_SHUTOFF_GAUGE_TEXT = 4200;
constexpr int IDS_WARNING_LOW = 3600;
constexpr int IDS_WARNING_LOW_SHORT = 3555;
constexpr int IDS_WARNING_OUT = 3599;
constexpr int IDS_WARNING_OUT_SHORT = 3524;

constexpr ui::ColorRef CLR_BACKGROUND = 0xFFFFFF;
constexpr int WARNING_POINTS = 12;
constexpr int FW_BOLD = 700;
constexpr int GAUGE_LABEL_POINTS = 10;

// Ink codes and meter colour numbers when the request held none and the printer cannot be read.
constexpr std::array<std::uint16_t, INKORDER_INKS> s_awDefaultInkCode = {5, 1, 6, 7, 4, 3};
// Used by MeterColorNo in place of the notify flags whenever the printer's status is not known,
// indexed by ink slot like the default codes above.
constexpr int s_aiDefaultColorNo[INKORDER_INKS] = {3, 0, 4, 5, 2, 1};

// Amounts below this one are low: the meter shows the warning mark.
constexpr std::uint8_t LOW_REMAIN = 20;

// Which buttons an order type enables: Where to buy, Remind me later, Cancel.
struct BUTTONSROW {
    int iOrderType;  // 0 ends the table: no button
    bool abEnable[3];
};
// Looked up by ButtonsOf; an order type not listed falls on the closing row, which enables none of
// the three buttons.
constexpr BUTTONSROW g_ButtonsTable[] = {
    {ORDER_TYPE_MENU, {true, false, true}},   {ORDER_TYPE_AUTO20, {true, true, true}},
    {ORDER_TYPE_AUTO10, {true, true, true}},  {ORDER_TYPE_AUTO05, {true, true, true}},
    {ORDER_TYPE_AUTO00, {true, false, true}}, {0, {false, false, false}},
};
// Same order as abEnable, so SetUpButtons enables s_aiButtonId[i] from abEnable[i].
constexpr int s_aiButtonId[3] = {IDC_IO_WHERE_TO_BUY, IDC_IO_REMIND_ME_LATER, IDC_IO_CANCEL};

// Linear search that stops at the match or at the zero row, so it returns a row of the table for
// any order type.
const BUTTONSROW& ButtonsOf(int iOrderType) {
    const BUTTONSROW* pRow = g_ButtonsTable;
    while (pRow->iOrderType != 0 && pRow->iOrderType != iOrderType) ++pRow;
    return *pRow;
}

// The texts drawn on white.
constexpr int s_aiWhiteText[] = {IDC_IO_GAUGE_TEXT,   IDC_IO_MESSAGE,      IDC_IO_GAUGE_LABEL1, IDC_IO_GAUGE_LABEL2,
                                 IDC_IO_ENABLE_CHECK, IDC_IO_METER_LABEL1, IDC_IO_METER_LABEL2, IDC_IO_WARNING};

// Block for the black and the colour-group meters: INKBLOCK_COUNT takes the first value and entry
// 1 the second; LayoutControls passes (1, 0) for black and (6, 0) for the colour group.
std::array<int, INKBLOCK_SIZE> MeterBlock(int iFirst, int iSecond) {
    std::array<int, INKBLOCK_SIZE> aBlock{};
    aBlock[INKBLOCK_COUNT] = iFirst;
    aBlock[1] = iSecond;
    return aBlock;
}

// The block of per-ink meter i: its colour number, slot and full scale.
std::array<int, INKBLOCK_SIZE> InkMeterBlock(int i, int iColorNo) {
    std::array<int, INKBLOCK_SIZE> aBlock{};
    aBlock[INKBLOCK_COUNT] = iColorNo;
    aBlock[INKBLOCK_CURRENT] = i + 1;
    aBlock[INKBLOCK_FULLSCALE] = 100;
    return aBlock;
}

// Replaces every occurrence, and each next search starts after the inserted text, so text inside
// the replacement is not searched again; "A/B" with "/" to "\r\n" gives "A\r\nB".
std::string Replace(std::string strText, std::string_view strFrom, std::string_view strTo) {
    for (std::size_t n = strText.find(strFrom); n != std::string::npos; n = strText.find(strFrom, n + strTo.size()))
        strText.replace(n, strFrom.size(), strTo);
    return strText;
}

}  // namespace

// m_Info is held by reference, so the caller's object receives the codes, names and levels the
// dialog stores in it; m_InkOrder is built once from the library's base information.
CInkOrderDialog::CInkOrderDialog(const platform::res::ResourceModule* pModule, CInkOrderInfo& info,
                                 std::string strUserKey)
    : CLoopDialogBase(IDD_INKORDER_DIALOG, 0, pModule),
      m_Info(info),
      m_strUserKey(std::move(strUserKey)),
      m_InkOrder(GetLibraryState().CopyBaseInfo()) {}

ui::Hwnd CInkOrderDialog::Item(int iCtrlId) const { return ui::get_dlg_item(m_hWnd, iCtrlId); }

// Strings come from the dialog's module, or from GetResourceModule() when the dialog has none.
std::string CInkOrderDialog::LoadString(int iId) const {
    return platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), iId);
}

// Returns 1 for a handled message and 0 otherwise; IDCANCEL and WM_CLOSE take the same path as the
// Cancel button, so they also store the check box and set the disable state.
LResult CInkOrderDialog::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        switch (ui::loword(wParam)) {
        case IDC_IO_WHERE_TO_BUY:
            OnBuyNowBtn();
            return 1;
        case IDC_IO_REMIND_ME_LATER:
            OnRemindMeLater();
            return 1;
        case IDC_IO_CANCEL:
        case ui::IDCANCEL:
            OnCancel();
            return 1;
        default:
            return 0;
        }
    case ui::WM_CLOSE:
        OnCancel();
        return 1;
    // Only the owner-drawn Where to buy button is painted here, with the custom caption from the
    // order information when set, else the resource string.
    case ui::WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const ui::DrawItem*>(lParam);
        if (item.ctlType != ui::ODT_BUTTON || item.ctlId != IDC_IO_WHERE_TO_BUY) return 0;
        const std::string& strCustom = m_Info.GetCustomButton(CUSTOM_BTN_WHERE_TO_BUY);
        DrawInkOrderButton(item, strCustom.empty() ? LoadString(IDS_INKORDER_BUTTON) : strCustom);
        return 1;
    }
    default:
        return 0;
    }
}

void CInkOrderDialog::OnInitDialog() {
    TraceScope scope("CInkOrderDialog::OnInitDialog");
    SetUpControls();
    // Levels count as absent when the request gave no remain pairs or the first notify flag is not
    // positive. The dialog then assumes the default codes, names cartridges for them and asks the
    // printer, and m_bStatusKnown records whether that read gave six inks.
    const bool bNoLevels = m_Info.GetRemainCount() == 0 || m_Info.GetNotifyFlag(0) <= 0;
    if (bNoLevels) {
        m_Info.SetInkCodes(s_awDefaultInkCode);
        m_Info.FillCartridgeNames();
        m_bStatusKnown = CheckModelID();
    } else {
        m_bStatusKnown = true;
    }
    const INKORDERREQUEST& request = m_Info.GetRequest();
    std::string strProfile;
    // Shut-off becomes 1 only when a profile path was found and its ShutOffDefON entry under the
    // model ID reads 1; any other value, or no profile, gives 0, replacing
    // INKORDER_SHUTOFF_UNKNOWN.
    GetProfilePath(request.strDriver, request.strModelID, request.strPrinter, strProfile);
    m_iShutOff =
        !strProfile.empty() && platform::profile::read_int(strProfile, request.strModelID, "ShutOffDefON", 0) == 1 ? 1
                                                                                                                   : 0;
    TraceWrite(scope, "InkOrder ShutOFF value = %s\n", m_iShutOff == 1 ? "ENABLE" : "DISABLE");
    // Records which second-name controls the template has; LayoutControls and GetMainMessage add
    // the second name only where this is 1, so it must be set before both.
    for (int i = 0; i < INKORDER_INKS; ++i)
        m_aiSecondName[static_cast<std::size_t>(i)] = Item(IDC_IO_NAME2_FIRST + i) != 0 ? 1 : 0;
    // SetMeterLevels relies on the gauge and meters that LayoutControls creates and initialises,
    // so the two run in this order.
    LayoutControls();
    SetMeterLevels();

    const int iType = m_Info.GetOrderType();
    std::string strWarning;
    // The automatic types from AUTO20 to AUTO05 get the low-ink warning, AUTO00 the out-of-ink one
    // and any other type an empty text; when the first string is empty the second ID is used.
    if (iType >= ORDER_TYPE_AUTO20 && iType <= ORDER_TYPE_AUTO05) {
        strWarning = LoadString(IDS_WARNING_LOW);
        if (strWarning.empty()) strWarning = LoadString(IDS_WARNING_LOW_SHORT);
    } else if (iType == ORDER_TYPE_AUTO00) {
        strWarning = LoadString(IDS_WARNING_OUT);
        if (strWarning.empty()) strWarning = LoadString(IDS_WARNING_OUT_SHORT);
    }
    ui::set_window_text(Item(IDC_IO_WARNING), strWarning);

    std::string strMessage;
    // When no message is built, the control keeps its template text.
    if (m_Info.GetMainMessage(m_pModule, m_aiSecondName, m_iShutOff, strMessage))
        ui::set_window_text(Item(IDC_IO_MESSAGE), strMessage);

    ui::check_dlg_button(m_hWnd, IDC_IO_ENABLE_CHECK,
                         m_InkOrder.IsEnablePopup(m_strUserKey) ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    SetUpButtons();
}

void CInkOrderDialog::SetUpControls() {
    ui::set_background_color(m_hWnd, CLR_BACKGROUND);
    for (const int iCtrlId : s_aiWhiteText) ui::set_background_color(Item(iCtrlId), CLR_BACKGROUND);
    for (int i = 0; i < INKORDER_INKS; ++i) {
        ui::set_background_color(Item(IDC_IO_NAME1_FIRST + i), CLR_BACKGROUND);
        ui::set_background_color(Item(IDC_IO_NAME2_FIRST + i), CLR_BACKGROUND);
    }
    // Pictures come from the library's resource override when one is loaded, else from the
    // dialog's module; the icon resource is tried first, then a bitmap of the same ID, and bytes
    // that fail to decode leave the picture unchanged.
    const platform::res::ResourceModule* pOverride = GetLibraryState().m_pResourceOverride.load();
    const platform::res::ResourceModule* pPictures = pOverride != nullptr ? pOverride : m_pModule;
    if (const ui::Hwnd hPicture = Item(IDC_IO_PICTURE); hPicture != 0 && pPictures != nullptr) {
        auto bytes = pPictures->data(platform::res::ResourceType::Icon, IDI_INKORDER_PICTURE);
        if (!bytes) bytes = pPictures->data(platform::res::ResourceType::Bitmap, IDI_INKORDER_PICTURE);
        if (bytes) {
            if (const auto image = ui::Image::decode(*bytes)) ui::set_picture(hPicture, *image);
        }
    }
    // The warning control is only styled here; OnInitDialog sets its text once the order type is
    // checked.
    m_Warning.Attach(Item(IDC_IO_WARNING));
    m_Warning.SetTextColor(0xFF, 0, 0);
    m_Warning.SetBkColor(0xFF, 0xFF, 0xFF);
    m_Warning.SetSize(WARNING_POINTS);
    m_Warning.SetWeight(FW_BOLD);
    m_Warning.ApplyFont();
}

bool CInkOrderDialog::CheckModelID() {
    TraceScope scope("CInkOrderDialog::CheckModelID");
    const INKORDERREQUEST& request = m_Info.GetRequest();
    std::uint8_t* pReply = nullptr;
    // cReply takes ownership of the reply and frees it with std::free on every return below.
    const int iSize = CGetPrinterStatus().ProcMain(request.strPrinter, &pReply);
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> cReply(pReply, &std::free);
    if (iSize <= 0 || pReply == nullptr) {
        TraceWrite(scope, "Error : no status reply : %d\n", iSize);
        return false;
    }
    StatusBuff buff{};
    if (CStatusInfo::ConvertStatusInfo(buff, pReply, static_cast<std::size_t>(iSize)) == 0) {
        TraceWrite(scope, "Error : the reply does not decode\n");
        return false;
    }
    std::array<std::uint16_t, INKORDER_INKS> awCode{};
    std::string strNotify;
    // Codes are copied for all six slots, but colour numbers are checked only for the first
    // byInkCount inks; a reported ink without a positive colour number ends the read before any
    // code is stored.
    for (int i = 0; i < INKORDER_INKS; ++i) {
        awCode[static_cast<std::size_t>(i)] = buff.wInkId[i];
        if (i >= buff.byInkCount) continue;
        const int iColorNo = InkColorNumber(buff.wInkId[i]);
        if (iColorNo <= 0) {
            TraceWrite(scope, "Error : ink code %d has no colour\n", buff.wInkId[i]);
            return false;
        }
        // Each colour number becomes two decimal digits, so colour 3 gives "03" and the string
        // parses back through SetNotifyCode.
        strNotify += platform::format("%02d", iColorNo);
    }
    // Codes and names are stored even when the count is wrong, so the meters name the printer's
    // cartridges; the levels and flags then stay as the request gave them.
    m_Info.SetInkCodes(awCode);
    m_Info.FillCartridgeNames();
    if (strNotify.empty() || buff.byInkCount != INKORDER_INKS) {
        TraceWrite(scope, "Error : ink count %d\n", buff.byInkCount);
        return false;
    }
    m_Info.SetNotifyCode(strNotify);
    std::string strRemain;
    // Two hex digits per ink, so levels 20 and 5 give "1405", matching the base-16 parse in
    // SetInkRemain.
    for (int i = 0; i < INKORDER_INKS; ++i) strRemain += platform::format("%02X", buff.Ink[i]);
    m_Info.SetInkRemain(strRemain);
    return true;
}

int CInkOrderDialog::MeterColorNo(int i) const {
    return m_bStatusKnown ? m_Info.GetNotifyFlag(i) : s_aiDefaultColorNo[i];
}

// Skips a meter the template lacks; the command goes in wParam and the block's address in lParam.
void CInkOrderDialog::SendMeter(int iCtrlId, int iCommand, const int* pBlock) const {
    const ui::Hwnd hMeter = Item(iCtrlId);
    if (hMeter == 0) return;
    ui::send_message(hMeter, ui::WM_USER, static_cast<ui::WParam>(iCommand), reinterpret_cast<ui::LParam>(pBlock));
}

void CInkOrderDialog::LayoutControls() {
    const std::string strFirstInk = m_Info.GetFirstName(0);
    // With shut-off on and its control present, the shut-off gauge is created and the normal
    // gauge's controls are hidden; otherwise the shut-off gauge and its text are hidden and the
    // normal gauge, if present, gets its bold labels.
    if (m_iShutOff == 1 && Item(IDC_IO_SHUTOFF_GAUGE) != 0) {
        m_Gauge.Create(m_hWnd, IDC_IO_SHUTOFF_GAUGE, m_pModule);
        ui::set_window_text(Item(IDC_IO_METER_LABEL2), strFirstInk);
        if (const std::string strText = LoadString(IDS_SHUTOFF_GAUGE_TEXT); !strText.empty())
            ui::set_window_text(Item(IDC_IO_GAUGE_TEXT), strText);
        for (const int iCtrlId : {IDC_IO_GAUGE, IDC_IO_GAUGE_LABEL1, IDC_IO_GAUGE_LABEL2})
            ui::show_window(Item(iCtrlId), ui::SW_HIDE);
    } else {
        ui::show_window(Item(IDC_IO_SHUTOFF_GAUGE), ui::SW_HIDE);
        ui::show_window(Item(IDC_IO_GAUGE_TEXT), ui::SW_HIDE);
        if (Item(IDC_IO_GAUGE) != 0) {
            m_Gauge.Create(m_hWnd, IDC_IO_GAUGE, m_pModule);
            ui::Font font{"MS Sans Serif", GAUGE_LABEL_POINTS, FW_BOLD, false};
            ui::set_control_font(Item(IDC_IO_GAUGE_LABEL1), font);
            ui::set_control_font(Item(IDC_IO_GAUGE_LABEL2), font);
            ui::set_window_text(Item(IDC_IO_GAUGE_LABEL1), LoadString(IDS_GAUGE_LABEL1));
            ui::set_window_text(Item(IDC_IO_GAUGE_LABEL2), LoadString(IDS_GAUGE_LABEL2));
            ui::set_window_text(Item(IDC_IO_METER_LABEL2), strFirstInk);
        }
        const std::array<int, INKBLOCK_SIZE> aBlack = MeterBlock(1, 0);
        SendMeter(IDC_IO_METER_BLACK, IMC_ONE_INIT, aBlack.data());
        ui::set_window_text(Item(IDC_IO_METER_LABEL1), strFirstInk);
        const std::array<int, INKBLOCK_SIZE> aColour = MeterBlock(6, 0);
        SendMeter(IDC_IO_METER_COLOUR, IMC_GROUP_INIT, aColour.data());
        ui::set_window_text(Item(IDC_IO_METER_LABEL2), m_Info.GetFirstName(1));
    }
    // Stops at the first per-ink meter control the template lacks.
    for (int i = 0; i < INKORDER_INKS && Item(IDC_IO_METER_FIRST + i) != 0; ++i) {
        // A printer of fewer inks than meters: the others would show empty cartridges it does not have.
        if (i >= m_Info.GetInkCount()) {
            for (const int iCtrlId : {IDC_IO_METER_FIRST + i, IDC_IO_NAME1_FIRST + i, IDC_IO_NAME2_FIRST + i})
                ui::show_window(Item(iCtrlId), ui::SW_HIDE);
            continue;
        }
        // Each meter is initialised with marks 0 and -1, then set to level 0 through entry i + 1,
        // the entry SetMeterLevels later fills with the real level.
        std::array<int, INKBLOCK_SIZE> aBlock = InkMeterBlock(i, MeterColorNo(i));
        aBlock[INKBLOCK_MARK1] = 0;
        aBlock[INKBLOCK_MARK2] = -1;
        SendMeter(IDC_IO_METER_FIRST + i, IMC_ISO_INIT, aBlock.data());
        aBlock[i + 1] = 0;
        SendMeter(IDC_IO_METER_FIRST + i, IMC_ISO_LEVEL, aBlock.data());
        ui::set_window_text(Item(IDC_IO_NAME1_FIRST + i), m_Info.GetFirstName(i));
        // A second name written with "/" is shown on separate lines.
        if (m_aiSecondName[static_cast<std::size_t>(i)] == 1)
            ui::set_window_text(Item(IDC_IO_NAME2_FIRST + i), Replace(m_Info.GetSecondName(i), "/", "\r\n"));
    }
}

void CInkOrderDialog::SetMeterLevels() {
    // iLowest starts at full scale and only real levels lower it. For example, levels 45, 12 and 0
    // show 45 plainly, 12 with the warning marks and 0 with the error mark, and the gauge gets 0
    // against a warning level of 20.
    int iLowest = 100;
    bool bAnyLevel = false;
    for (int i = 0; i < m_Info.GetInkCount() && Item(IDC_IO_METER_FIRST + i) != 0; ++i) {
        const int iCtrlId = IDC_IO_METER_FIRST + i;
        std::array<int, INKBLOCK_SIZE> aBlock = InkMeterBlock(i, MeterColorNo(i));
        // Without a known status every meter shows error marks and no level is counted, so the
        // gauge ends in STATE_UNKNOWN.
        if (!m_bStatusKnown) {
            SendMeter(iCtrlId, IMC_ISO_ERROR_MARKS, aBlock.data());
            continue;
        }
        const std::uint8_t byRemain = m_Info.GetRemain(i);
        // Values at or above INK_REMAIN_CI are treated as status codes: the meter is drawn full
        // with marks, MARK1 telling INK_REMAIN_CI (0) from the others (1), and the value never
        // enters iLowest.
        if (byRemain >= INK_REMAIN_CI) {
            aBlock[i + 1] = 100;
            aBlock[INKBLOCK_MARK1] = byRemain == INK_REMAIN_CI ? 0 : 1;
            aBlock[INKBLOCK_MARK2] = 1;
            SendMeter(iCtrlId, IMC_ISO_ERROR_MARKS, aBlock.data());
            continue;
        }
        aBlock[i + 1] = byRemain;
        SendMeter(iCtrlId, IMC_ISO_LEVEL, aBlock.data());
        if (byRemain == 0) {
            SendMeter(iCtrlId, IMC_ISO_ERROR, nullptr);
        } else if (byRemain < LOW_REMAIN) {
            aBlock[INKBLOCK_MARK1] = 1;
            aBlock[INKBLOCK_MARK2] = 0;
            SendMeter(iCtrlId, IMC_ISO_WARNING, aBlock.data());
        }
        iLowest = std::min<int>(iLowest, byRemain);
        bAnyLevel = true;
    }
    // The gauge exists only if LayoutControls created one.
    if (m_Gauge.GetSafeHwnd() == 0) return;
    if (!bAnyLevel) {
        m_Gauge.SetState(CSectorGraph::STATE_UNKNOWN);
        return;
    }
    m_Gauge.SetWarningLevel(LOW_REMAIN);
    m_Gauge.SetLevel(iLowest);
}

void CInkOrderDialog::SetUpButtons() {
    // Captions are set while all three buttons are hidden, then the buttons are shown again and
    // the order type decides which are enabled.
    for (const int iCtrlId : s_aiButtonId) ui::show_window(Item(iCtrlId), ui::SW_HIDE);
    const std::string& strRemind = m_Info.GetCustomButton(CUSTOM_BTN_REMIND_ME_LATER);
    if (!strRemind.empty()) ui::set_window_text(Item(IDC_IO_REMIND_ME_LATER), strRemind);
    const std::string& strCancel = m_Info.GetCustomButton(CUSTOM_BTN_CANCEL);
    if (!strCancel.empty()) ui::set_window_text(Item(IDC_IO_CANCEL), strCancel);
    // The owner-drawn button draws its caption itself; its text names it for readers of the window.
    const std::string& strBuy = m_Info.GetCustomButton(CUSTOM_BTN_WHERE_TO_BUY);
    ui::set_window_text(Item(IDC_IO_WHERE_TO_BUY), strBuy.empty() ? LoadString(IDS_INKORDER_BUTTON) : strBuy);
    for (const int iCtrlId : s_aiButtonId) ui::show_window(Item(iCtrlId), ui::SW_SHOW);
    ui::set_focus(Item(IDC_IO_CANCEL));
    const BUTTONSROW& row = ButtonsOf(m_Info.GetOrderType());
    for (int i = 0; i < 3; ++i) ui::enable_window(Item(s_aiButtonId[i]), row.abEnable[i]);
}

void CInkOrderDialog::OnBuyNowBtn() {
    TraceScope scope("CInkOrderDialog::OnBuyNowBtn");
    std::array<std::uint8_t, INK_POSITIONS> abyValues{};
    // The URL carries INK_POSITIONS values: the first known levels, at most six, and 252 in every
    // position after them.
    const int nInks = std::min(m_Info.GetRemainCount(), INKORDER_INKS);
    for (int i = 0; i < INK_POSITIONS; ++i)
        abyValues[static_cast<std::size_t>(i)] = i < nInks ? m_Info.GetRemain(i) : 252;
    // The data file name and model ID come from a fresh copy of the library's base information,
    // not from the request.
    const CBaseInfo cBaseInfo = GetLibraryState().CopyBaseInfo();
    OpenBuyNowURL(m_hWnd,
                  FormatInkStatusURL(m_pModule, cBaseInfo.GetDataFileName(), cBaseInfo.GetModelID(), abyValues));
}

// Runs before every exit, so the check box choice is stored for Cancel and Remind me later alike.
void CInkOrderDialog::StoreCheckBox() const {
    m_InkOrder.SetEnablePopup(m_strUserKey, ui::is_dlg_button_checked(m_hWnd, IDC_IO_ENABLE_CHECK) == ui::BST_CHECKED);
}

void CInkOrderDialog::OnRemindMeLater() {
    TraceScope scope("CInkOrderDialog::OnRemindMeLater");
    StoreCheckBox();
    // Remind me later passes the order type to LowerLevels, while Cancel sets the disable state to
    // 1; both end with IDCANCEL, so the dialog's result does not tell them apart.
    m_InkOrder.LowerLevels(m_strUserKey, m_Info.GetOrderType());
    EndDialog(ui::IDCANCEL);
}

void CInkOrderDialog::OnCancel() {
    TraceScope scope("CInkOrderDialog::OnCancel");
    StoreCheckBox();
    m_InkOrder.SetDisableState(m_strUserKey, 1);
    EndDialog(ui::IDCANCEL);
}

}  // namespace vqr
