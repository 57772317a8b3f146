/*
 * Runs the job-time cartridge check inside a dialog that never waits for input. DoModal stores the
 * printer, data file and progress meter, and Initialize reads today's date. The base dialog's loop
 * then delivers WM_INITDIALOG, where Decide picks a checker path and the dialog ends at once with
 * its code. Decide hands the six per-cartridge flags to DispErrorAndSendEXCmd, which shows the
 * warning and stores today's date after an accepted one. m_Today and m_Region must be set before
 * that warning runs, so Initialize has to come before the loop.
 */
#include "alerts/chip/ktag_wait_dialog.h"

#include "alerts/chip/ktag_check.h"
#include "alerts/chip/logo_check.h"
#include "alerts/warning/ktag_warning_dlg.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/profile/profile.h"
#include "progress/progress_meter.h"
#include "session/library_state.h"

namespace vqr {

namespace {

// Value of a status reply word that is absent; Decide compares both the cartridge word and the
// logo word with it.
constexpr std::uint32_t NO_WORD = 0xFFFFFFFF;

}  // namespace

CKtagWaitDialog::CKtagWaitDialog(Hwnd hOwner) : CLoopDialogBase(IDD_KTAG_WAIT, hOwner) {}

int CKtagWaitDialog::DoModal(const std::string& strPrinter, const std::string& strInfoFile, CProgressMeter* pMeter) {
    TraceScope scope("CKtagWaitDialog::DoModal");
    // Without a meter there is no wait reason to read, so nothing is checked.
    if (pMeter == nullptr) return KTAG_WAIT_NOTHING;
    m_strPrinter = strPrinter;
    m_strInfoFile = strInfoFile;
    m_pMeter = pMeter;
    // Cleared because DispErrorAndSendEXCmd refuses to warn once this flag is set.
    m_bEnded = false;
    if (Initialize() != 0) return KTAG_WAIT_NOTHING;
    const LResult nResult = CLoopDialogBase::DoModal();
    TraceWrite(scope, "Result = %d\n", static_cast<int>(nResult));
    // Only KTAG_WAIT_CONTINUE and KTAG_WAIT_CANCEL pass through; any other loop result becomes
    // KTAG_WAIT_NOTHING.
    return nResult == KTAG_WAIT_CONTINUE || nResult == KTAG_WAIT_CANCEL ? static_cast<int>(nResult) : KTAG_WAIT_NOTHING;
}

int CKtagWaitDialog::Initialize() {
    if (m_strPrinter.empty()) return -1;
    m_Today = GetKtagToday();
    return 0;
}

LResult CKtagWaitDialog::DialogProc(Uint uMsg, WParam, LParam) {
    if (uMsg == platform::ui::WM_INITDIALOG) {
        OnInitDialog();
        return 1;
    }
    // WM_CLOSE is answered as handled and ignored, so the dialog cannot be closed before Decide
    // returns.
    return uMsg == platform::ui::WM_CLOSE ? 1 : 0;
}

void CKtagWaitDialog::OnInitDialog() {
    const int iCode = Decide();
    // Set before EndDialog so that a later DispErrorAndSendEXCmd call in this run answers
    // KTAG_WAIT_NOTHING.
    m_bEnded = true;
    EndDialog(iCode);
}

bool CKtagWaitDialog::IsCheckDue(std::uint32_t dwRC) const {
    const CBaseInfo info = GetLibraryState().CopyBaseInfo();
    const RegistryKey key(platform::reg::Hive::CurrentUser, info.GetCurrentUserKey());
    // A missing or unreadable stored date gives nullopt and is passed on as null, meaning no check
    // is stored.
    const std::string strLast = key.readString(KTAG_LAST_CHECK_VALUE);
    const auto last = ParseKtagDate(strLast);
    return IsKtagCheckDue(m_Region.iDateKind, dwRC, m_Today, last ? &*last : nullptr);
}

int CKtagWaitDialog::Decide() {
    TraceScope scope("CKtagWaitDialog::OnInitDialog");
    std::uint32_t dwReason = 0;
    // A zero answer from GetWaitReason ends the decision with nothing to do.
    if (m_pMeter->GetWaitReason(&dwReason) == 0) return KTAG_WAIT_NOTHING;
    // Only MKIWT = 1 in the printer's data file, section KTAG, turns on the region path; any other
    // value or a missing key keeps the plain cartridge-word path.
    m_bMKIWT = platform::profile::read_int(m_strInfoFile, "KTAG", "MKIWT", 0) == 1;
    TraceWrite(scope, m_bMKIWT ? "MKIWT On\n" : "MKIWT Off\n");
    KtagStatusCheck statusCheck(m_hWnd);
    const int iStatus = statusCheck.CheckPrnStatus(m_strPrinter, 0);
    if (iStatus != KTAG_OK) {
        TraceWrite(scope, "Error KtagStatusCheck : %d\n", iStatus);
        return KTAG_WAIT_NOTHING;
    }
    const std::uint32_t dwRC = statusCheck.GetRCcode();
    const std::uint32_t dwLogo = statusCheck.GetLogoResult();
    TraceWrite(scope, "RCcode : %#x\n", dwRC);
    TraceWrite(scope, "LOGO result : %#x\n", dwLogo);
    // The chip path: every cartridge of the mask read and judged by its logo text.
    const auto readChips = [&](int iMaskFromStatus) {
        KtagIIStatusCheck chipCheck(m_hWnd);
        // The mask argument passes straight to the chip checker: 0 on the region paths, 1 on the
        // plain path.
        const int iChip = chipCheck.CheckComInkStatus(m_strPrinter, iMaskFromStatus, 0);
        if (iChip != KTAG_OK) {
            TraceWrite(scope, "Error KtagIIStatusCheck : %d\n", iChip);
            return static_cast<int>(KTAG_WAIT_NOTHING);
        }
        return DispErrorAndSendEXCmd(chipCheck.GetFlags());
    };
    // Same as LookupKtagRegion gives for GEOID_NOT_SET; the warning uses it when no region is
    // looked up.
    m_Region = KTAGREGION{-1, -1, 0};
    bool bByRegion = false;
    if (m_bMKIWT) {
        if (!GetLibraryState().IsNTPlatform()) {
            // On a non-NT platform there is no region and no date throttle: the logo word is used
            // when present, else the chips are read.
            if (dwLogo != NO_WORD) return DispErrorAndSendEXCmd(statusCheck.GetFlags());
            return readChips(0);
        }
        const std::int32_t lGeoId = GetUserGeoID();
        TraceWrite(scope, "GeoID = %#x\n", static_cast<unsigned>(lGeoId));
        m_Region = LookupKtagRegion(lGeoId);
        // A GeoID that is set but not listed still takes the region path, with kind 0, 0, 0.
        bByRegion = lGeoId != GEOID_NOT_SET;
    }
    if (bByRegion) {
        // The throttle applies only when the cartridge word is absent or names no cartridge; a
        // word naming cartridges, or 0, always goes on to the check.
        if (IsCartridgeWordEmpty(dwRC) && !IsCheckDue(dwRC)) return KTAG_WAIT_NOTHING;
        if (dwLogo != NO_WORD) return DispErrorAndSendEXCmd(statusCheck.GetFlags());
        return readChips(0);
    }
    if (dwRC == NO_WORD) return KTAG_WAIT_NOTHING;
    // A cartridge word of 0 means every cartridge.
    const std::uint32_t dwMask = dwRC == 0 ? KTAG_ALL_CARTRIDGES : dwRC;
    if (dwLogo != NO_WORD) {
        int aiFlags[KTAG_CARTRIDGES] = {};
        CheckLOGOflagErr(dwLogo, dwMask & KTAG_ALL_CARTRIDGES, aiFlags);
        return DispErrorAndSendEXCmd(aiFlags);
    }
    return readChips(1);
}

int CKtagWaitDialog::DispErrorAndSendEXCmd(const int (&aiFlags)[KTAG_CARTRIDGES]) {
    TraceScope scope("CKtagWaitDialog::DispErrorAndSendEXCmd");
    if (m_bEnded) return KTAG_WAIT_NOTHING;
    // With no flag set the job continues, no warning is shown and no date is written.
    if (!AnyLogoError(aiFlags)) {
        TraceWrite(scope, "Check result : all OK\n");
        return KTAG_WAIT_CONTINUE;
    }
    const int iRet = ShowKtagWarning(m_Region.iRegionKind, aiFlags, m_pMeter, m_Region.iRegionParam);
    if (iRet == KTAG_WARNING_OK) {
        const CBaseInfo info = GetLibraryState().CopyBaseInfo();
        // Opened for writing so the acknowledged day is stored and the date throttle counts from
        // it.
        const RegistryKey key(platform::reg::Hive::CurrentUser, info.GetCurrentUserKey(), true);
        key.writeString(KTAG_LAST_CHECK_VALUE, FormatKtagDate(m_Today));
        return KTAG_WAIT_CONTINUE;
    }
    return iRet == KTAG_WARNING_CANCEL ? KTAG_WAIT_CANCEL : KTAG_WAIT_NOTHING;
}

}  // namespace vqr
