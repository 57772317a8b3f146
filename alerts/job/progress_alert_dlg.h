#pragma once
// CProgressAlertDlg: the base of the dialogs that answer a print job's wait reason. While one is
// open it is the progress meter's notice window, so the job moving on or a new wait reaches the
// dialog instead of the status window; the tray dialogs also read one status reply.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/dialog/dialog_base.h"

namespace vqr {

class CProgressMeter;
class CTwStatChannel;

// Messages between the status window and the wait dialog in front of it (WM_USER + n).
enum : Uint {
    WM_WAITDLG_REGISTER = platform::ui::WM_USER + 70,  // 1094: lParam the wait dialog, 0 when it ends
    WM_WAITDLG_ERROR = platform::ui::WM_USER + 71,     // 1095: sent to the wait dialog on an error status
};

// End codes: go on (answered, or nothing to show), or the wait ended by itself or the job was
// stopped (the status window then leaves the wait reason set).
enum : int { PROGRESS_ALERT_GOON = 1, PROGRESS_ALERT_END = 2 };

class CProgressAlertDlg : public CLoopDialogBase {
public:
    CProgressAlertDlg(int iTemplateId, Hwnd hParent, bool bUseStatusChannel);
    ~CProgressAlertDlg() override;

    // Ends the status thread and closes the status channel.
    virtual void StopStatusChannel();
    // The end code for the job's wait of type dwWaitType; the status channel (when the dialog
    // uses one) is opened by name kind iTWNTType for strPrinter.
    virtual int DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType,
                        const std::string& strPrinter, std::uint32_t dwJobId);
    bool EndDialog(LResult nResult) override;
    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    bool IsShown() const { return m_bShown; }

protected:
    // False when the dialog ended during its initialisation.
    virtual bool OnInitDialog();
    virtual void OnProgressIFStatus();
    virtual void OnProgressIFWait(WParam wParam, LParam lParam);
    virtual void OnResultTWStChannel();
    virtual void OnResultTWStatus(int iLength);
    virtual void OnCommand(int iId) = 0;

    // Makes the dialog the meter's notice window, keeping the one it replaces.
    void TakeNoticeWindow();
    // Hands a wait notice to the window the dialog took the notices from.
    void PassWaitNotice(WParam wParam, LParam lParam);
    // Brings the dialog to the front; when the desktop refuses the focus it is at least raised.
    void BringToFront();
    // Disables the controls (the answer is on its way).
    void DisableControls(std::initializer_list<int> ids);

    Hwnd m_hParent;
    bool m_bUseStatusChannel;
    Hwnd m_hSavedNoticeWnd = 0;
    bool m_bNoticeSaved = false;
    std::uint32_t m_dwWaitType = 0;
    CProgressMeter* m_pProgressIF = nullptr;
    std::unique_ptr<CTwStatChannel> m_pStatChannel;
    std::uint32_t m_dwJobId = 0;
    bool m_bShown = false;

private:
    // Runs only with the wait's arguments.
    using CLoopDialogBase::DoModal;
    // False when no status channel can be opened.
    bool OpenStatusChannel(int iTWNTType, const std::string& strPrinter);

    bool m_bEnding = false;
};

}  // namespace vqr
