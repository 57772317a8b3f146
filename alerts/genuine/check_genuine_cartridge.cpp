/*
 * Answers the driver's genuine-cartridge query. ProcMain checks the caller's buffers, resolves the
 * printer's driver, port and ModelID, stores them in the shared library state, loads the resource
 * and bitmap modules and then runs CGenuineWaitDlg. The dialog runs Check either from
 * WM_INITDIALOG or directly when no window is wanted or none could be made. Check fills m_aEntry,
 * m_aiAnswer and m_iError, which ProcMain copies out only on GENUINE_OK. m_bEnded marks that Check
 * has run, and ShowResult does nothing after that.
 */
#include "alerts/genuine/check_genuine_cartridge.h"

#include <cstddef>
#include <filesystem>
#include <optional>

#include "alerts/chip/ktag_check.h"
#include "alerts/chip/ktag_region.h"
#include "alerts/chip/logo_check.h"
#include "alerts/warning/ktag_warning_dlg.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/driver_files.h"
#include "foundation/config/reg_paths.h"
#include "foundation/trace/trace_log.h"
#include "platform/profile/profile.h"
#include "platform/resource/module.h"
#include "session/library_state.h"
#include "session/resource_scope.h"

namespace vqr {

namespace {

constexpr std::uint32_t NO_WORD = 0xFFFFFFFF;
constexpr int IDS_INK_CODE_COLOUR = 10;  // wInkId[10 + i] is cartridge i's colour code

// Only a non-empty absolute path is accepted as a module to load; a relative path is refused
// rather than searched for.
std::optional<std::filesystem::path> LoadablePath(const std::string& strModule) {
    const std::filesystem::path path(strModule);
    if (strModule.empty() || !path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

// ---- CGenuineWaitDlg ----

CGenuineWaitDlg::CGenuineWaitDlg(bool bShowWindow) : CLoopDialogBase(IDD_KTAG_WAIT, 0), m_bShowWindow(bShowWindow) {}

// The return value is 1 on every failure, so callers tell failure by GetErrorCode, not by the
// answer.
int CGenuineWaitDlg::DoModal(const std::string& strPrinter) {
    TraceScope scope("CGenuineWaitDlg::DoModal");
    m_strPrinter = strPrinter;
    m_iError = 0;
    m_bEnded = false;
    if (strPrinter.empty()) {
        m_iError = GENUINE_ERR_NO_PRINTER;
        return 1;
    }
    if (m_bShowWindow) {
        const LResult nResult = CLoopDialogBase::DoModal();
        // m_bEnded is set only after Check has run from WM_INITDIALOG, so false here means the
        // window never started; the check then runs without a window.
        if (m_bEnded) return static_cast<int>(nResult);
        TraceWrite(scope, "Failed to create dialog window\n");
        m_bShowWindow = false;
    } else {
        TraceWrite(scope, "Not create window\n");
    }
    const int iAnswer = Check();
    m_bEnded = true;
    return iAnswer;
}

LResult CGenuineWaitDlg::DialogProc(Uint uMsg, WParam, LParam) {
    if (uMsg == platform::ui::WM_INITDIALOG) {
        const int iAnswer = Check();
        m_bEnded = true;
        EndDialog(iAnswer);
        return 1;
    }
    return uMsg == platform::ui::WM_CLOSE ? 1 : 0;
}

int CGenuineWaitDlg::Check() {
    TraceScope scope("CGenuineWaitDlg::OnInitDialog");
    KtagStatusCheck statusCheck(m_hWnd);
    statusCheck.SetShowWindow(m_bShowWindow);
    if (const int iStatus = statusCheck.CheckPrnStatus(m_strPrinter, 0); iStatus != KTAG_OK) {
        TraceWrite(scope, "Error KtagStatusCheck : %d\n", iStatus);
        m_iError = GENUINE_ERR_STATUS;
        return 1;
    }
    StatusBuff buff{};
    statusCheck.GetStatusBuff(buff);
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        // m1 and m2 keep only the low byte of cartridge i's ink code and colour code.
        m_aEntry[i].m1 = static_cast<std::uint8_t>(buff.wInkId[i]);
        m_aEntry[i].m2 = static_cast<std::uint8_t>(buff.wInkId[IDS_INK_CODE_COLOUR + i]);
        TraceWrite(scope, "Ink field m1 = %#x, m2 = %#x\n", m_aEntry[i].m1, m_aEntry[i].m2);
    }
    std::uint32_t dwRC = statusCheck.GetRCcode();
    // An absent or zero cartridge word means every cartridge, so GENUINE_ERR_NO_CARTRIDGE comes
    // only from a word naming none of the cartridge bits.
    if (dwRC == NO_WORD || dwRC == 0) dwRC = KTAG_ALL_CARTRIDGES;
    TraceWrite(scope, "RCcode = %#x\n", dwRC);
    if ((dwRC & KTAG_ALL_CARTRIDGES) == 0) {
        m_iError = GENUINE_ERR_NO_CARTRIDGE;
        return 1;
    }
    const std::uint32_t dwLogo = statusCheck.GetLogoResult();
    TraceWrite(scope, "LOGO result : %#x\n", dwLogo);
    // The status reply's logo word is used when present; the chip reader runs only when it is
    // absent.
    if (dwLogo != NO_WORD) {
        int aiFlags[KTAG_CARTRIDGES] = {};
        CheckLOGOflagErr(dwLogo, dwRC & KTAG_ALL_CARTRIDGES, aiFlags);
        return ShowResult(aiFlags);
    }
    KtagIIStatusCheck chipCheck(m_hWnd);
    chipCheck.SetShowWindow(m_bShowWindow);
    if (const int iChip = chipCheck.CheckComInkStatus(m_strPrinter, 1, 1); iChip != KTAG_OK) {
        TraceWrite(scope, "Error KtagIIStatusCheck : %d\n", iChip);
        m_iError = GENUINE_ERR_CHIP;
        return 1;
    }
    return ShowResult(chipCheck.GetFlags());
}

int CGenuineWaitDlg::ShowResult(const int (&aiFlags)[KTAG_CARTRIDGES]) {
    TraceScope scope("CGenuineWaitDlg::ShowResult");
    // Once Check has ended, a further call answers 1 and leaves the entries as they are.
    if (m_bEnded) return 1;
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_aEntry[i].iLogoError = aiFlags[i];
    // m_aiAnswer[0] is 1 when any cartridge is flagged; m_aiAnswer[1] is 1 unless the user cancels
    // the warning, which makes it 2.
    m_aiAnswer[0] = AnyLogoError(aiFlags) ? 1 : 0;
    m_aiAnswer[1] = 1;
    if (m_aiAnswer[0] == 0) {
        TraceWrite(scope, "Check result : all OK\n");
        return 1;
    }
    TraceWrite(scope, "Check result : logo error occured\n");
    // Without a window no warning is shown, but the entries and m_aiAnswer[0] still record the
    // flags.
    if (!m_bShowWindow) return 1;
    KTAGREGION region{-1, -1, 0};
    const CBaseInfo info = GetLibraryState().CopyBaseInfo();
    // Region rules match the job-time check: MKIWT = 1 in the data file on an NT platform.
    // Otherwise, or with GEOID_NOT_SET, the warning gets region -1, -1, 0 and no progress meter.
    const bool bMKIWT = platform::profile::read_int(info.GetDataFileName(), "KTAG", "MKIWT", 0) == 1;
    if (bMKIWT && GetLibraryState().IsNTPlatform()) {
        const std::int32_t lGeoId = GetUserGeoID();
        if (lGeoId != GEOID_NOT_SET) region = LookupKtagRegion(lGeoId);
    }
    const int iRet = ShowKtagWarning(region.iRegionKind, aiFlags, nullptr, region.iRegionParam);
    m_aiAnswer[1] = iRet == KTAG_WARNING_CANCEL ? 2 : 1;
    return m_aiAnswer[1];
}

// ---- CCheckGenuineCartridge ----

int CCheckGenuineCartridge::ProcMain(const std::string& strPrinter, std::int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                                     std::uint32_t* pdwSize, bool bShowWindow) {
    TraceScope scope("CCheckGenuineCartridge::ProcMain");
    TraceWrite(scope, "lpFriendlyName = %s\n", strPrinter.c_str());
    if (strPrinter.empty()) {
        TraceWrite(scope, "Error lpFriendlyName\n");
        return GENUINE_ERR_NO_PRINTER;
    }
    if (pdwSize == nullptr) {
        TraceWrite(scope, "Error lpDetailSize\n");
        return GENUINE_ERR_NO_SIZE;
    }
    // A short size or a null answer or record pointer reports the needed size back through
    // *pdwSize, which is already known to be non-null.
    if (*pdwSize < VQR_GENUINE_RECORD_SIZE || piAnswer == nullptr || pRecord == nullptr) {
        TraceWrite(scope, "Error KTAG_ERR_BUFFSIZE\n");
        *pdwSize = VQR_GENUINE_RECORD_SIZE;
        return GENUINE_ERR_BUFFSIZE;
    }
    // A printer that cannot be found becomes an empty PrinterInfo and so GENUINE_ERR_NO_DRIVER;
    // names of MAX_PATH_UNITS or more give GENUINE_ERR_DRIVER_PORT.
    const platform::spool::PrinterInfo printer = GetPrinterInfo(strPrinter).value_or(platform::spool::PrinterInfo{});
    if (printer.driverName.empty() || printer.portName.empty() || printer.driverName.size() >= MAX_PATH_UNITS ||
        printer.portName.size() >= MAX_PATH_UNITS) {
        return printer.driverName.empty() ? GENUINE_ERR_NO_DRIVER : GENUINE_ERR_DRIVER_PORT;
    }
    TraceWrite(scope, "Driver = %s, Port = %s\n", printer.driverName.c_str(), printer.portName.c_str());
    DatReader reader;
    const std::string strModelId =
        reader.GetPrivateRegString(DatSource::Printer(strPrinter), DriverKeyPath(printer.driverName), "ModelID");
    // An empty ModelID from the driver's key means the model is unknown, and the query stops.
    if (strModelId.empty()) return GENUINE_ERR_MODEL;
    TraceWrite(scope, "ModelID = %s\n", strModelId.c_str());

    LibraryState& cState = GetLibraryState();
    // The lock covers writing the printer information into the shared base info and taking a copy;
    // only the copy is used after unlocking.
    std::unique_lock lock = cState.Lock();
    if (cState.BaseInfo().SetPrinterInformation(strPrinter, printer.driverName, printer.portName, strModelId, {}, {},
                                                nullptr) < 0) {
        return GENUINE_ERR_REGISTRY;
    }
    const CBaseInfo info = cState.BaseInfo();
    lock.unlock();
    const auto resourcePath = LoadablePath(info.GetResourceModule());
    const auto bitmapPath = LoadablePath(info.GetBmpResourceModule());
    if (!resourcePath || !bitmapPath) return GENUINE_ERR_RESOURCE;
    const platform::res::ResourceModule cResource(*resourcePath);
    if (!cResource.is_loaded()) return GENUINE_ERR_RESOURCE;
    const platform::res::ResourceModule cBitmaps(*bitmapPath);
    if (!cBitmaps.is_loaded()) return GENUINE_ERR_RESOURCE;
    // cResource becomes the current resource module for this scope, and the override points the
    // icon lookup at cBitmaps while the dialog runs.
    const ResourceScope cResourceScope(cResource);
    cState.m_pResourceOverride = &cBitmaps;

    CGenuineWaitDlg dlg(bShowWindow);
    dlg.DoModal(strPrinter);
    // On error the answer pair and the record are left untouched.
    if (dlg.GetErrorCode() != GENUINE_OK) return dlg.GetErrorCode();
    piAnswer[0] = dlg.GetAnswer()[0];
    piAnswer[1] = dlg.GetAnswer()[1];
    pRecord->iCount = VQR_GENUINE_ENTRIES;
    // dwFirstEntry is the byte offset of Entry from the start of the record, so a reader can
    // locate the entries from it.
    pRecord->dwFirstEntry = offsetof(VQR_GENUINE_RECORD, Entry);
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        pRecord->Entry[i] = dlg.GetEntries()[i];
        TraceWrite(scope, "Result idx : %d, m1 = %#x, m2 = %#x, LogoError = %s\n", i, pRecord->Entry[i].m1,
                   pRecord->Entry[i].m2, pRecord->Entry[i].iLogoError == 1 ? "Error" : "Nomal");
    }
    return GENUINE_OK;
}

}  // namespace vqr
