#pragma once
// CSupportView: the support button, offered only when the model has a support page.
#include "status_window/views/view_panel.h"

namespace vqr {

class CSupportView : public CViewPanel {
public:
    CSupportView();

    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) override;
    void SetViewStatus(const CPrinterStatus*, const VIEWPROGRESS&) override {}

protected:
    bool IsItemPlaced(int iCtrlId) const override { return m_bAllowed && CViewPanel::IsItemPlaced(iCtrlId); }
    bool IsItemVisible(int) const override { return IsEnabled(); }

private:
    bool m_bAllowed = false;
};

}  // namespace vqr
