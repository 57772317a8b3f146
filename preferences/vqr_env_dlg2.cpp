/*
 * Adds three check boxes to the preference dialog: the ink-order pop-up, the promotion banner and
 * the package pop-up. OnInitDialog decides which of them are shown and sets the hide flags that
 * GetFromReg and SetToReg then read. Both of those run the base class first and handle the extra
 * boxes after it. SetToReg folds every write into one result. The ink-order and banner values live
 * in the printer's per-user key. The package state lives in an IC_JP subkey of the printer's
 * target key.
 */
#include "preferences/vqr_env_dlg2.h"

#include <optional>

#include "foundation/config/reg_paths.h"
#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// readDwordOrMinusOne returns this when the value does not exist, so a missing value can be told
// apart from a stored one.
constexpr std::uint32_t VALUE_MISSING = 0xFFFFFFFFu;

// Only BST_CHECKED counts; any other button state reads as unchecked.
bool IsChecked(Hwnd hWnd, int iId) { return ui::is_dlg_button_checked(hWnd, iId) == ui::BST_CHECKED; }

}  // namespace

CVqrEnvDlg2::CVqrEnvDlg2(const ENVDLGPARAM& param, Hwnd hOwner) : CVqrEnvDlg(param, hOwner, IDD_VQRENV2) {}

// Only some dialog templates contain the package box, so init, load and store all test whether the
// control is present.
bool CVqrEnvDlg2::HasPackageCheck() const { return ui::get_dlg_item(m_hWnd, IDC_PACKAGE_CHECK) != 0; }

bool CVqrEnvDlg2::OnInitDialog() {
    TraceScope scope("CVqrEnvDlg2::OnInitDialog");
    // If the driver's ink-order key in the machine hive opens, the ink-order boxes stay visible.
    // Otherwise both are hidden and flagged, so that loading and storing skip them.
    if (RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_Param.strDriverName), false, KEY_READ).isOpen()) {
        TraceWrite(scope, "IO_URL open success\n");
        ui::set_window_text(ui::get_dlg_item(m_hWnd, IDC_IO_BANNER_CHECK), LoadString(IDS_BANNER_LABEL));
    } else {
        TraceWrite(scope, "IO_URL open error\n");
        m_bIoPopupHide = true;
        m_bIoPromoHide = true;
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_IO_POPUP_CHECK), ui::SW_HIDE);
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_IO_BANNER_CHECK), ui::SW_HIDE);
    }
    if (HasPackageCheck()) {
        TraceWrite(scope, "Fy07 package popup\n");
        const Hwnd hPackage = ui::get_dlg_item(m_hWnd, IDC_PACKAGE_CHECK);
        ui::set_window_text(hPackage, LoadString(IDS_PACKAGE_LABEL));
        ui::enable_window(hPackage, true);
    }
    // The base initialisation runs last, after the hide flags have been set.
    return CVqrEnvDlg::OnInitDialog();
}

// Returns true only when the per-user EnvCheck is 1; 1 is assumed when the value is absent. If the
// IC_JP subkey is missing, it is seeded from the machine key built from the driver name:
// Initialize and Disable are copied and EnvCheck is set to 1. The answer is true in that case too,
// even when seeding fails.
bool CVqrEnvDlg2::ReadPackageState(const std::string& strPrinterKey) const {
    RegistryKey cPackage;
    if (cPackage.open(HKEY_CURRENT_USER, strPrinterKey + "\\IC_JP", false, KEY_READ))
        return cPackage.readDword("EnvCheck", 1) == 1;
    const RegistryKey cMachine(HKEY_LOCAL_MACHINE, "software\\KALMO\\" + m_Param.strDriverName + " IC_JP", false,
                               KEY_READ);
    if (cMachine.isOpen() && cPackage.open(HKEY_CURRENT_USER, strPrinterKey + "\\IC_JP", true)) {
        cPackage.writeDword("Initialize", cMachine.readDword("Initialize", 0));
        cPackage.writeDword("Disable", cMachine.readDword("Disable", 0));
        cPackage.writeDword("EnvCheck", 1);
    }
    return true;
}

void CVqrEnvDlg2::GetFromReg() {
    TraceScope scope("CVqrEnvDlg2::GetFromReg");
    CVqrEnvDlg::GetFromReg();
    RegistryKey cKey;
    OpenPrinterKey(cKey, true);
    std::uint32_t dwPopup = 0;
    // When the ink-order boxes are hidden, dwPopup stays 0 and the box is left unchecked.
    if (!m_bIoPopupHide) {
        dwPopup = cKey.readDwordOrMinusOne("IoEnablePopup");
        // If the per-user value is missing, the machine key's EnablePopup is used instead (0 when
        // that is absent too). It is written back so later reads find it.
        if (dwPopup == VALUE_MISSING) {
            dwPopup = RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_Param.strDriverName), false, KEY_READ)
                          .readDword("EnablePopup", 0);
            cKey.writeDword("IoEnablePopup", dwPopup);
        }
    }
    // The box is checked only for exactly 1; a stored 2, for example, shows as unchecked.
    ui::check_dlg_button(m_hWnd, IDC_IO_POPUP_CHECK, dwPopup == 1 ? 1 : 0);

    std::uint32_t dwBanner = 0;
    m_bIoPromoChkEnable = false;
    if (!m_bIoPromoHide) {
        TraceWrite(scope, "FALSE == m_bIoPromoHide\n");
        dwBanner = cKey.readDwordOrMinusOne("SO_GetBanner");
        // Only 0 or 1 enables the banner box. A missing value or any other value disables it and
        // shows it unchecked, and SetToReg then leaves SO_GetBanner untouched.
        m_bIoPromoChkEnable = dwBanner == 0 || dwBanner == 1;
        TraceWrite(scope,
                   m_bIoPromoChkEnable ? "SO_GetBanner value is ok\n" : "SO_GetBanner not found or illegal value\n");
        if (!m_bIoPromoChkEnable) dwBanner = 0;
    }
    ui::check_dlg_button(m_hWnd, IDC_IO_BANNER_CHECK, dwBanner);
    ui::enable_window(ui::get_dlg_item(m_hWnd, IDC_IO_BANNER_CHECK), m_bIoPromoChkEnable);

    if (HasPackageCheck()) {
        const std::optional<std::string> strKey =
            FindTargetKey(TargetNameOf(m_Param.strPrinterName, m_Param.strPortName));
        // If no target key is found for the printer, the box shows as checked.
        ui::check_dlg_button(m_hWnd, IDC_PACKAGE_CHECK, !strKey || ReadPackageState(*strKey) ? 1 : 0);
    }
}

bool CVqrEnvDlg2::SetToReg() {
    TraceScope scope("CVqrEnvDlg2::SetToReg");
    // Each write sits before `&& bOk`, so it still runs after an earlier failure, and any single
    // failure makes the result false.
    bool bOk = CVqrEnvDlg::SetToReg();
    RegistryKey cKey;
    // If the key cannot be opened, the result is false and the extra values are not stored, even
    // when the base store succeeded.
    if (!OpenPrinterKey(cKey, true)) return false;
    if (!m_bIoPopupHide) bOk = cKey.writeDword("IoEnablePopup", IsChecked(m_hWnd, IDC_IO_POPUP_CHECK) ? 1 : 0) && bOk;
    if (m_bIoPromoChkEnable) {
        TraceWrite(scope, "FALSE != m_bIoPromoChkEnable\n");
        const bool bBanner = IsChecked(m_hWnd, IDC_IO_BANNER_CHECK);
        bOk = cKey.writeDword("SO_GetBanner", bBanner ? 1 : 0) && bOk;
        const std::uint32_t dwPromotion = cKey.readDwordOrMinusOne("SO_ShowPromotionDlg");
        // SO_ShowPromotionDlg is touched only when it exists and is not 1. For example, a stored 0
        // is rewritten as 0 when the banner is checked and deleted when it is not. A stored 1 or a
        // missing value is left alone.
        if (dwPromotion != VALUE_MISSING && dwPromotion != 1) {
            if (bBanner) {
                bOk = cKey.writeDword("SO_ShowPromotionDlg", 0) && bOk;
            } else {
                bOk = cKey.deleteValue("SO_ShowPromotionDlg") && bOk;
            }
        }
    }
    if (HasPackageCheck()) {
        const std::optional<std::string> strKey =
            FindTargetKey(TargetNameOf(m_Param.strPrinterName, m_Param.strPortName));
        RegistryKey cPackage;
        // The IC_JP subkey is opened without creating it. If it or the target key is missing, the
        // whole store reports false.
        if (!strKey || !cPackage.open(HKEY_CURRENT_USER, *strKey + "\\IC_JP", false, KEY_ALL_ACCESS)) return false;
        bOk = cPackage.writeDword("EnvCheck", IsChecked(m_hWnd, IDC_PACKAGE_CHECK) ? 1 : 0) && bOk;
    }
    return bOk;
}

}  // namespace vqr
