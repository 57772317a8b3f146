#pragma once
// CDoubleSidesDlg (template 105): asks the user to turn the printed sheets over for the second
// side (wait reason 0x4; 0x2 needs no answer). It stands in front of the status window, follows
// it when moved, registers with it (1094) and ends when the status window reports a printer
// error (1095). Stop cancels the job and keeps the dialog until the job moves on.
#include <atomic>

#include "alerts/job/progress_alert_dlg.h"
#include "foundation/dialog/animate_picture.h"

namespace vqr {

class CDoubleSidesDlg : public CProgressAlertDlg {
public:
    explicit CDoubleSidesDlg(Hwnd hParent);

    // One double-sided dialog runs at a time in the process.
    static bool IsRunning() { return s_iRunning.load() != 0; }

    int DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType, const std::string& strPrinter,
                std::uint32_t dwJobId) override;
    bool EndDialog(LResult nResult) override;
    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    // The control that shows the text (390, made to read right to left when needed).
    Hwnd GetTextControl() const { return m_hText; }

protected:
    bool OnInitDialog() override;
    void OnProgressIFWait(WParam wParam, LParam lParam) override;
    void OnCommand(int iId) override;

private:
    // Places the dialog over the status window, inside the screen's work area.
    void PlaceOverParent();
    // Chooses the text control: right to left when the template or the text reads so.
    void JudgeRtlRightReading(const std::string& strText);
    void OnMove();

    Hwnd m_hText = 0;
    CAnimatePicture m_Animation;
    static std::atomic<int> s_iRunning;
};

}  // namespace vqr
