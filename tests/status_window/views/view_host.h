#pragma once
// A small host for the status window's views without the status window controller: template 102
// of a resource module as a dialog, a CDialogView on it, and status objects made from reply bytes
// by CStatusInfo::CreateStatusObject.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/dialog/dialog_base.h"
#include "platform/ui/automation.h"
#include "status/status_info.h"
#include "status_window/views/dialog_view.h"
#include "tests/status/support/replies.h"

namespace vqr::test {

inline constexpr const char* kMonitorKey = "Software\\KALMO\\VQR3\\VQRData\\KLLTarget\\P0000000000000000001";

// Template 102 as a modeless dialog of the dialog base, initialising its views at WM_INITDIALOG
// and passing owner-drawn items to them, as the status window does.
class ViewDialog : public CDialogBase {
public:
    ViewDialog(const platform::res::ResourceModule* pModule, VIEWNAMES names);
    // The window, or 0 when it cannot be made or the views do not initialise.
    Hwnd Create();
    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;
    CDialogView& View() { return m_View; }

private:
    VIEWNAMES m_Names;
    CDialogView m_View;
    bool m_bViewReady = false;
};

class ViewHost {
public:
    // The module's file name in the library folder, and the model's ink count.
    explicit ViewHost(const char* pszModule = "libvqrres_en.so", int iInkColorNum = 4);
    ~ViewHost();

    bool ok() const { return m_hDlg != 0; }
    platform::ui::Hwnd hwnd() const { return m_hDlg; }
    CDialogView& view() { return m_pDialog->View(); }
    const platform::res::ResourceModule& module() const { return *m_pSession->pResource; }

    // A status object of the reply; forced status number when iForced is not 0.
    std::unique_ptr<CPrinterStatus> Status(const Bytes& reply, std::uint32_t dwChannel = 0x10000005, std::uint32_t dwPrintServer = 0,
                                           int iForced = 0) const;
    // Hands the status (or none) to the views, keeping it alive as the status window would.
    void Show(std::unique_ptr<CPrinterStatus> pStatus, const VIEWPROGRESS& progress = {});

    platform::ui::automation::ControlInfo Control(int id) const;
    // The system menu item's MF_ flags.
    platform::ui::Uint MenuFlags(int id) const;
    // Saves a screenshot under the build tree's screenshot folder.
    bool Screenshot(const std::string& name) const;
    // Lets the window layer paint.
    static void Pump(int ms);

private:
    std::shared_ptr<StatusSession> m_pSession;
    std::unique_ptr<CStatusInfo> m_info;
    std::unique_ptr<CPrinterStatus> m_pStatus;
    std::unique_ptr<ViewDialog> m_pDialog;
    platform::ui::Hwnd m_hDlg = 0;
};

// Ink entries of the binary reply for the first n positions, at the given levels.
Field Inks(std::initializer_list<std::uint8_t> levels);

}  // namespace vqr::test
