#pragma once
// CTipView: the tips shown under the progress forms and the button that switches them on and off.
// The choice is the printer's per-user "DisplayTips" value.
#include "status_window/views/view_panel.h"

namespace vqr {

class CTipView : public CViewPanel {
public:
    CTipView();

    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) override;
    void SetViewStatus(const CPrinterStatus*, const VIEWPROGRESS&) override {}

    // "DisplayTips" as read at initialisation (1: tips shown).
    void SetDisplayTips(bool bDisplay);
    bool GetDisplayTips() const { return m_bDisplayTips; }
    // Switches the tips and stores the choice in the printer's per-user key.
    void SwitchTips();
    // The next tip, after the last one the first again.
    void ChangeNextTip();
    int GetTipIndex() const { return m_iNowIndex; }
    int GetTipCount() const { return m_nTips; }

protected:
    bool IsItemPlaced(int iCtrlId) const override;

private:
    void ShowTip();

    std::string m_strMonitorKey;
    bool m_bDisplayTips = true;
    int m_nTips = 0;
    int m_iNowIndex = -1;
};

}  // namespace vqr
