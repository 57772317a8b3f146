#pragma once
// The progress panel of the two progress forms: document, pages, remaining time, animation,
// progress bar, job information and the stop, pause and ink order buttons.
#include "foundation/dialog/animate_picture.h"
#include "status_window/views/view_panel.h"

namespace vqr {

class CProgressPanel : public CViewPanel {
public:
    CProgressPanel();

    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) override;
    void Release() override;
    void Show(bool bShow) override;
    void SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) override;

    // The stop and pause buttons (job actions disable them until the next progress change).
    void EnableJobButtons(bool bEnable);

protected:
    bool IsItemEnabled(int iCtrlId) const override;

private:
    CAnimatePicture m_Animation;
    bool m_bJobButtons = true;
    bool m_bJobShown = false;
    std::uint32_t m_dwShownJob = 0;
};

// The texts of the progress panel; empty where the progress gives nothing to show.
std::string ProgressPageText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress);
std::string ProgressTimeText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress);
std::string ProgressJobInfoText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress);

}  // namespace vqr
