/*
 * Fills the version information dialog when it initialises. OnInitDialog gathers each version from
 * its own source: the profile's KLWVER, the K_SENV module's ProductVersion, the built-in monitor
 * version, the link text from version_text, and the K_SRCV module's version. Each goes through
 * SetVersion, which adds "Ver. " and leaves the template's text when the version is empty.
 * ShowControls shows or hides the link row, the source row and the two notes in pairs, depending
 * on the link library's file name. DialogProc ends the dialog with the ID of OK or Cancel.
 */
#include "status_window/version_dialog/version_info_dlg.h"

#include "foundation/profile/install_profile.h"
#include "status_window/version_dialog/version_text.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/profile/profile.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "platform/version/version_info.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr const char* VERSION_PREFIX = "Ver. ";
constexpr const char* KLWVER_DEFAULT = "N/A";
constexpr const char* K_SENV_DEFAULT = "VQRVIEW1.EXE";

// "ProductVersion" of the module a driver value names; empty when it cannot be read.
std::string ModuleVersion(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                          std::string_view strValueName, std::string_view strDefaultFile) {
    // The result is empty when GetModulePath fails or when the module's version data has no
    // ProductVersion.
    std::string strPath;
    if (!GetModulePath(strDriver, strModelId, strPrinter, strValueName, strDefaultFile, strPath)) return {};
    return platform::read_version_value(strPath, "ProductVersion").value_or(std::string());
}

// True when the link library loads from the install directory and lacks "TWGetEnvInfo".
bool IsEarlyLinkLibrary(std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                        const std::string& strFile) {
    // The library is looked for in the install directory. When it cannot be loaded the result is
    // false, so the notes stay hidden.
    std::string strInstallDir;
    GetInstallPath(strDriver, strModelId, strPrinter, strInstallDir);
    const auto module = platform::Module::load(strFile, strInstallDir);
    return module && module->symbol("TWGetEnvInfo") == nullptr;
}

}  // namespace

CVersionInfoDlg::CVersionInfoDlg(Hwnd hOwner, std::string_view strDriver, std::string_view strModelId,
                                 std::string_view strPrinter, const platform::res::ResourceModule* pModule)
    : CDialogBase(IDD_VERSION_INFO, hOwner, pModule), m_strDriver(strDriver), m_strModelId(strModelId), m_strPrinter(strPrinter) {}

LResult CVersionInfoDlg::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        if (ui::loword(wParam) == ui::IDOK || ui::loword(wParam) == ui::IDCANCEL) {
            EndDialog(ui::loword(wParam));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void CVersionInfoDlg::SetVersion(int iControl, const std::string& strVersion) const {
    // An empty version leaves whatever text the control already has, so an unreadable version does
    // not blank the template's default.
    if (!strVersion.empty()) ui::set_window_text(ui::get_dlg_item(m_hWnd, iControl), VERSION_PREFIX + strVersion);
}

void CVersionInfoDlg::ShowControls(int iFirst, int iSecond, bool bShow) const {
    // SW_SHOWNA shows the control without activating it.
    ui::show_window(ui::get_dlg_item(m_hWnd, iFirst), bShow ? ui::SW_SHOWNA : ui::SW_HIDE);
    ui::show_window(ui::get_dlg_item(m_hWnd, iSecond), bShow ? ui::SW_SHOWNA : ui::SW_HIDE);
}

void CVersionInfoDlg::OnInitDialog() {
    std::string strProfile;
    if (GetProfilePath(m_strDriver, m_strModelId, m_strPrinter, strProfile)) {
        // KLWVER_DEFAULT doubles as a "not present" marker. A missing KLWVER, a value that is
        // literally "N/A", or a profile path that cannot be found all leave the driver control
        // unchanged.
        const std::string strDriverVersion = platform::profile::read_string(strProfile, m_strModelId, "KLWVER", KLWVER_DEFAULT);
        if (strDriverVersion != KLWVER_DEFAULT) SetVersion(IDC_VER_DRIVER, strDriverVersion);
    }
    SetVersion(IDC_VER_UI, ModuleVersion(m_strDriver, m_strModelId, m_strPrinter, "K_SENV", K_SENV_DEFAULT));
    SetVersion(IDC_VER_MONITOR, VQR_PRODUCT_VERSION);

    const LINKVERSIONFACTS facts = ReadLinkVersionFacts(m_strDriver, m_strPrinter);
    const auto strLink = GetLinkVersionText(facts);
    if (strLink) SetVersion(IDC_VER_LINK, *strLink);
    // The link controls show whenever there is a text, even an empty one; only nullopt hides them.
    ShowControls(IDC_VER_LINK, IDC_VER_LINK_LABEL, strLink.has_value());

    // The name is compared without regard to case, and only TWAPI3.DLL hides the source row.
    // K_SRCV has no default file, so an unset value shows the row with its template text.
    const bool bSource = !platform::equals_nocase(facts.strTwapiFile, "TWAPI3.DLL");
    if (bSource) SetVersion(IDC_VER_SOURCE, ModuleVersion(m_strDriver, m_strModelId, m_strPrinter, "K_SRCV", ""));
    ShowControls(IDC_VER_SOURCE, IDC_VER_SOURCE_LABEL, bSource);

    // The && short-circuits, so the link library is loaded only when the file is TWAPI.DLL.
    const bool bNotes = platform::equals_nocase(facts.strTwapiFile, "TWAPI.DLL") &&
                        IsEarlyLinkLibrary(m_strDriver, m_strModelId, m_strPrinter, facts.strTwapiFile);
    ShowControls(IDC_VER_NOTE1, IDC_VER_NOTE2, bNotes);
}

}  // namespace vqr
