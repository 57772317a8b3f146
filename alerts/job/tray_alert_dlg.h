#pragma once
// The two tray position alerts: the CD/DVD tray (wait reason 0x4000, template 141) and the paper
// feeder tray (0x8000, template 142). Each waits hidden for one status reply and shows itself only
// when the printer reports its tray in the paper path; Stop cancels the job.
#include <cstdint>

#include "alerts/job/progress_alert_dlg.h"
#include "status/status_buff.h"

namespace vqr {

// What sets one tray alert apart from the other.
struct TRAYALERTROW {
    int iTemplateId;
    std::uint32_t dwWaitType;
    std::uint32_t StatusBuff::*pbPath;  // the decoded status's flag for this tray
    const char* pszShow;                // traced when the alert shows
};

class CTrayAlertDlg : public CProgressAlertDlg {
public:
    int DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType, const std::string& strPrinter,
                std::uint32_t dwJobId) override;
    bool EndDialog(LResult nResult) override;

protected:
    CTrayAlertDlg(const TRAYALERTROW& row, Hwnd hParent);

    bool OnInitDialog() override;
    void OnResultTWStatus(int iLength) override;
    void OnCommand(int iId) override;

private:
    const TRAYALERTROW& m_Row;
};

class CCdDvdTrayAlertDlg : public CTrayAlertDlg {
public:
    explicit CCdDvdTrayAlertDlg(Hwnd hParent);
};

class CAsfTrayAlertDlg : public CTrayAlertDlg {
public:
    explicit CAsfTrayAlertDlg(Hwnd hParent);
};

}  // namespace vqr
