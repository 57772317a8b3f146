#pragma once
// CInkOrderDialog: the ink-order pop-up (template 140). It names the cartridges that run low,
// shows a gauge and a meter per ink, and offers Where to buy (the shop page with the ink levels),
// Remind me later (ask again at the next border) and Cancel (no more offers until the next job or
// status window), with a check box that switches automatic offers on or off.
#include <array>
#include <string>

#include "alerts/warning/styled_text.h"
#include "foundation/dialog/dialog_base.h"
#include "ink_order/ink_order.h"
#include "status_window/ink_meter/sector_graph.h"
#include "status_window/ink_order_popup/ink_order_info.h"

namespace vqr {

inline constexpr int IDD_INKORDER_DIALOG = 140;

// Controls of template 140.
enum : int {
    IDC_IO_GAUGE_TEXT = 31000,
    IDC_IO_MESSAGE = 31001,
    IDC_IO_GAUGE = 31002,
    IDC_IO_GAUGE_LABEL1 = 31003,
    IDC_IO_GAUGE_LABEL2 = 31004,
    IDC_IO_SHUTOFF_GAUGE = 31005,
    IDC_IO_METER_BLACK = 31010,
    IDC_IO_METER_COLOUR = 31011,
    IDC_IO_METER_FIRST = 31012,
    IDC_IO_WHERE_TO_BUY = 31020,
    IDC_IO_REMIND_ME_LATER = 31021,
    IDC_IO_CANCEL = 31023,
    IDC_IO_ENABLE_CHECK = 31036,
    IDC_IO_METER_LABEL1 = 31040,
    IDC_IO_METER_LABEL2 = 31041,
    IDC_IO_PICTURE = 31083,
    IDC_IO_WARNING = 31084,
    IDC_IO_NAME1_FIRST = 31450,
    IDC_IO_NAME2_FIRST = 31470,
};

// The shut-off setting before the dialog settles it.
inline constexpr int INKORDER_SHUTOFF_UNKNOWN = 2;

class CInkOrderDialog : public CLoopDialogBase {
public:
    // `info` must outlive the dialog; `strUserKey` is the printer's current-user key.
    CInkOrderDialog(const platform::res::ResourceModule* pModule, CInkOrderInfo& info, std::string strUserKey);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    int GetShutOff() const { return m_iShutOff; }
    bool IsStatusKnown() const { return m_bStatusKnown; }

private:
    void OnInitDialog();
    void SetUpControls();
    // Reads the printer's status now (the request held no levels); true when it gave six inks.
    bool CheckModelID();
    void LayoutControls();
    void SetMeterLevels();
    // Ink i's colour number for its meter: the order information's, or the default list's when
    // the printer's status is not known.
    int MeterColorNo(int i) const;
    void SendMeter(int iCtrlId, int iCommand, const int* pBlock) const;
    void SetUpButtons();
    void OnBuyNowBtn();
    // Remind me later, Cancel and closing: stores the check box, then the button's effect.
    void OnRemindMeLater();
    void OnCancel();
    void StoreCheckBox() const;
    std::string LoadString(int iId) const;
    platform::ui::Hwnd Item(int iCtrlId) const;

    CInkOrderInfo& m_Info;
    std::string m_strUserKey;
    const CInkOrder m_InkOrder;  // the printer's offers, levels and disable flag
    int m_iShutOff = INKORDER_SHUTOFF_UNKNOWN;
    bool m_bStatusKnown = false;
    std::array<int, INKORDER_INKS> m_aiSecondName{};
    CStyledText m_Warning;
    CSectorGraph m_Gauge;
};

}  // namespace vqr
