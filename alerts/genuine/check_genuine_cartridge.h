#pragma once
// The driver's genuine-cartridge query: CCheckGenuineCartridge sets up the printer and its
// resource modules and runs CGenuineWaitDlg, which uses the chip checkers and the warnings. No
// progress meter and no date throttle, unlike the job-time check.
#include <cstdint>
#include <string>

#include "alerts/chip/ktag_data.h"
#include "foundation/dialog/dialog_base.h"
#include "monitor_api/vqrmon.h"

namespace vqr {

// Result codes of the query.
enum : int {
    GENUINE_OK = 0,
    GENUINE_ERR_REGISTRY = -1,
    GENUINE_ERR_NO_PRINTER = -50,
    GENUINE_ERR_NO_SIZE = -51,
    GENUINE_ERR_NO_DRIVER = -52,
    GENUINE_ERR_DRIVER_PORT = -53,
    GENUINE_ERR_MODEL = -54,
    GENUINE_ERR_RESOURCE = -55,
    GENUINE_ERR_BUFFSIZE = -62,
    GENUINE_ERR_STATUS = -63,
    GENUINE_ERR_NO_CARTRIDGE = -64,
    GENUINE_ERR_CHIP = -65,
};

class CGenuineWaitDlg : public CLoopDialogBase {
public:
    explicit CGenuineWaitDlg(bool bShowWindow);

    // Runs the check for the printer: the answer (1, or 2 when the user cancelled the warning).
    int DoModal(const std::string& strPrinter);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    int GetErrorCode() const { return m_iError; }
    const std::int32_t (&GetAnswer() const)[2] { return m_aiAnswer; }
    const VQR_GENUINE_ENTRY (&GetEntries() const)[KTAG_CARTRIDGES] { return m_aEntry; }

private:
    // Runs only with the check's arguments.
    using CLoopDialogBase::DoModal;
    // The check; its answer, with m_iError set on failure.
    int Check();
    int ShowResult(const int (&aiFlags)[KTAG_CARTRIDGES]);

    std::string m_strPrinter;
    int m_iError = 0;
    bool m_bShowWindow;
    bool m_bEnded = false;
    std::int32_t m_aiAnswer[2] = {0, 1};
    VQR_GENUINE_ENTRY m_aEntry[KTAG_CARTRIDGES] = {};
};

class CCheckGenuineCartridge {
public:
    // The whole query; fills the answer pair and the record only with GENUINE_OK.
    int ProcMain(const std::string& strPrinter, std::int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                 std::uint32_t* pdwSize, bool bShowWindow);
};

}  // namespace vqr
