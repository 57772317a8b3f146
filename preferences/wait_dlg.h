#pragma once
// CWaitDlg: switches the link library's status agent on or off while the user waits, through the
// agent-control module (its answer arrives as WM_AGENTCONTROL) or the link library's set-up program
// (which reports WM_TWAPISET_DONE to the window named on its command line).
#include <atomic>
#include <string>
#include <thread>

#include "foundation/dialog/dialog_base.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr Uint WM_TWAPISET_DONE = platform::ui::WM_USER + 10;  // 1034
inline constexpr Uint WM_AGENTCONTROL = platform::ui::WM_USER + 11;   // 1035: wParam operation, lParam result

// Agent modes.
inline constexpr int SAGENT_OFF = 0;
inline constexpr int SAGENT_ON = 1;

class CWaitDlg : public CDialogBase {
public:
    CWaitDlg(Hwnd hParent, std::string strDriver, std::string strPrinter, const platform::res::ResourceModule* pModule);
    ~CWaitDlg() override;

    // 1 when the agent operation was started or done; without a resource module nothing happens
    // and the previous result stays.
    int Run(int iMode);
    // Starts the switch: nonzero when it was started.
    int SetSAgentEx(int iMode);
    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    void OnInitDialog();
    void OnTimer(Uint nIDEvent);
    void Finish();

    std::string m_strDriver;
    std::string m_strPrinter;
    int m_iMode = SAGENT_OFF;
    int m_iResult = 0;
    std::atomic<Hwnd> m_hNotify{0};
    std::thread m_Worker;  // the agent-control module's call, joined before the object goes
};

}  // namespace vqr
