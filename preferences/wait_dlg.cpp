/*
 * Runs an agent switch behind a modal wait dialog. Run shows the dialog, and its initialisation
 * arms a short start timer. That timer starts the switch through SetSAgentEx and then arms a
 * 10-second wait timer. The dialog ends on a completion message, on the wait timer, or on a failed
 * start. m_hNotify is shared with the worker thread: it holds the window only while the dialog
 * waits, and Finish and the destructor clear it. Without the dialog template, the switch is
 * started with no window at all.
 */
#include "preferences/wait_dlg.h"

#include <optional>

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "link/s_agent_control.h"
#include "platform/core/format.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/ui/loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "resources/include/prefs_ids.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// The switch starts on the first timer tick, once the dialog exists. The wait timer limits how
// long the dialog waits for an answer before it ends itself.
constexpr Uint TIMER_START = 1;
constexpr Uint TIMER_START_MS = 100;
constexpr Uint TIMER_WAIT = 10;
constexpr Uint TIMER_WAIT_MS = 10000;

// Operations of the agent-control module.
constexpr int AGENT_OP_INSTALL = 1;
// SetSAgentEx maps OFF to uninstall, ON to install-and-start, and any other mode to install only.
constexpr int AGENT_OP_INSTALL_START = 2;
constexpr int AGENT_OP_UNINSTALL = 3;

}  // namespace

CWaitDlg::CWaitDlg(Hwnd hParent, std::string strDriver, std::string strPrinter,
                   const platform::res::ResourceModule* pModule)
    : CDialogBase(IDD_WAITDLG, hParent, pModule),
      m_strDriver(std::move(strDriver)),
      m_strPrinter(std::move(strPrinter)) {}

CWaitDlg::~CWaitDlg() {
    // The worker's message goes nowhere once the window is gone.
    m_hNotify = 0;
    // The worker captures this, so it must finish before the members it reads are destroyed.
    if (m_Worker.joinable()) m_Worker.join();
}

int CWaitDlg::Run(int iMode) {
    TraceScope scope("CWaitDlg::Run");
    const platform::res::ResourceModule* pModule = m_pModule ? m_pModule : GetResourceModule();
    // Without a resource module, the previous m_iResult is returned, because the reset to 0 below
    // has not yet happened.
    if (pModule == nullptr) return m_iResult;
    m_iMode = iMode;
    m_iResult = 0;
    // Without the template, m_hNotify is 0, so a worker posts nothing. The result then only says
    // whether the switch was started.
    if (!pModule->dialog(IDD_WAITDLG)) {
        m_hNotify = 0;
        m_iResult = SetSAgentEx(iMode) ? 1 : 0;
        return m_iResult;
    }
    DoModal();
    return m_iResult;
}

LResult CWaitDlg::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_TIMER:
        OnTimer(static_cast<Uint>(wParam));
        return 1;
    // Either completion message ends the dialog. The operation and result it carries are only
    // traced, and m_iResult keeps the value the start set.
    case WM_TWAPISET_DONE:
    case WM_AGENTCONTROL: {
        TraceScope scope("CWaitDlg::OnAgentControlMessage");
        TraceWrite(scope, "Message : %u, wParam : %d, lParam : %d\n", uMsg, static_cast<int>(wParam),
                   static_cast<int>(lParam));
        Finish();
        return 1;
    }
    case ui::WM_CLOSE:
        // Closing is greyed: the dialog ends itself.
        return 1;
    default:
        return 0;
    }
}

void CWaitDlg::OnInitDialog() {
    const ui::Hmenu hMenu = ui::get_system_menu(m_hWnd, false);
    ui::enable_menu_item(hMenu, ui::SC_CLOSE, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    ui::enable_menu_item(hMenu, ui::SC_MINIMIZE, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    ui::set_minimize_box(m_hWnd, false);
    const platform::res::ResourceModule* pModule = m_pModule ? m_pModule : GetResourceModule();
    ui::set_window_text(m_hWnd, pModule->string(IDS_PREF_CAPTION));
    ui::set_window_text(ui::get_dlg_item(m_hWnd, IDC_WAIT_TEXT), pModule->string(IDS_WAIT_TEXT));
    // m_hNotify is set only after the window exists, so the worker's message always has a target
    // while the dialog waits.
    m_hNotify = m_hWnd;
    ui::set_timer(m_hWnd, TIMER_START, TIMER_START_MS);
}

void CWaitDlg::OnTimer(Uint nIDEvent) {
    // Each timer fires once because it is killed on its first tick. A start tick that fails to
    // begin the switch ends the dialog with result 0; any other timer ends it as well.
    ui::kill_timer(m_hWnd, nIDEvent);
    if (nIDEvent != TIMER_START) {
        Finish();
        return;
    }
    if (SetSAgentEx(m_iMode)) {
        m_iResult = 1;
        ui::set_timer(m_hWnd, TIMER_WAIT, TIMER_WAIT_MS);
    } else {
        Finish();
    }
}

void CWaitDlg::Finish() {
    // Killing the wait timer here also covers a completion message that arrives before the timer
    // fires. Clearing m_hNotify stops a late worker post.
    ui::kill_timer(m_hWnd, TIMER_WAIT);
    m_hNotify = 0;
    EndDialog(ui::IDOK);
}

int CWaitDlg::SetSAgentEx(int iMode) {
    TraceScope scope("CWaitDlg::SetSAgentEx");
    TraceWrite(scope, "Mode : %d\n", iMode);
    auto pAgent = std::make_shared<CSAgentControl>(m_strDriver, m_strPrinter);
    if (pAgent->IsBound()) {
        TraceWrite(scope, "Call Agent Control DLL\n");
        // Example: SAGENT_ON gives install-and-start, and a mode of 2 gives install only.
        const int iOperation =
            iMode == SAGENT_OFF ? AGENT_OP_UNINSTALL : (iMode == SAGENT_ON ? AGENT_OP_INSTALL_START : AGENT_OP_INSTALL);
        // Assigning to a joinable std::thread terminates the program, so any previous worker is
        // joined first.
        if (m_Worker.joinable()) m_Worker.join();
        // The shared pointer keeps the agent object alive for the thread, and the printer name is
        // captured by value. Start follows only an install that returned 0.
        m_Worker = std::thread([this, pAgent, iOperation, strPrinter = m_strPrinter] {
            int iResult = 0;
            if (iOperation == AGENT_OP_UNINSTALL) {
                iResult = pAgent->UninstallSAgent(strPrinter);
            } else {
                iResult = pAgent->InstallSAgent(strPrinter);
                if (iResult == 0 && iOperation == AGENT_OP_INSTALL_START) iResult = pAgent->StartSAgent(strPrinter);
            }
            // m_hNotify is read once; 0 means no window is waiting, so nothing is posted.
            if (const Hwnd hWnd = m_hNotify)
                ui::post_message(hWnd, WM_AGENTCONTROL, static_cast<WParam>(iOperation), static_cast<LParam>(iResult));
        });
        TraceWrite(scope, "Result : %d\n", 0);
        // Returns 1 as soon as the thread is running; the operation's own result arrives only in
        // the message.
        return 1;
    }
    TraceWrite(scope, "Call Sdk\n");
    // The set-up program path handles only ON and OFF; any other mode answers 0.
    if (iMode != SAGENT_ON && iMode != SAGENT_OFF) return 0;
    const RegistryKey cKey(HKEY_LOCAL_MACHINE, "Software\\KALMO\\TWAPIInfo", false, KEY_READ);
    std::string strDir = cKey.readString("InstallDir");
    if (strDir.empty()) return 0;
    if (strDir.back() != '/') strDir += '/';
    // The program path is quoted by the command-line rules: the folder may hold blanks.
    const std::optional<std::string> strProgram = platform::quote_command_line({strDir + "twapiset.exe"});
    if (!strProgram) return 0;
    // The window handle and message number are given in hex, so the program reports
    // WM_TWAPISET_DONE to this dialog.
    const std::string strCommand =
        platform::format("%s /Act=Ch /TWP=A:NC /Ret=WM:%x;%x %s", strProgram->c_str(), static_cast<unsigned>(m_hWnd),
                         static_cast<unsigned>(WM_TWAPISET_DONE), iMode == SAGENT_ON ? " /Agt=On" : " /Agt=Off");
    TraceWrite(scope, "Command : %s\n", strCommand.c_str());
    // 1 means the program was started, not that the switch has finished.
    return platform::Process::start(strCommand) ? 1 : 0;
}

}  // namespace vqr
