#pragma once
// CScrapeDlg (template 125): the scrape reduction question of a job waiting with reason 0x100.
// Resume lets the job go on; Stop cancels it.
#include "alerts/job/progress_alert_dlg.h"

namespace vqr {

class CScrapeDlg : public CProgressAlertDlg {
public:
    explicit CScrapeDlg(Hwnd hParent);

    int DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType, const std::string& strPrinter,
                std::uint32_t dwJobId) override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int iId) override;
};

}  // namespace vqr
