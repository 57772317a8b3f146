#pragma once
// CKtagWaitDialog: the job-time cartridge check. While a print job waits with wait reason 0x1 it
// decides whether a check is due, runs the checkers, warns about cartridges whose logo is not
// accepted and ends with what the status window does with the job.
#include <cstdint>
#include <string>

#include "alerts/chip/ktag_data.h"
#include "alerts/chip/ktag_region.h"
#include "foundation/dialog/dialog_base.h"

namespace vqr {

class CProgressMeter;

// End codes: let the job go on (after the acknowledgement), cancel it, or nothing to do.
enum : int { KTAG_WAIT_CONTINUE = 1, KTAG_WAIT_CANCEL = 2, KTAG_WAIT_NOTHING = 16 };

class CKtagWaitDialog : public CLoopDialogBase {
public:
    explicit CKtagWaitDialog(Hwnd hOwner = 0);

    // The end code for the printer's waiting job; strInfoFile is the printer's data file.
    int DoModal(const std::string& strPrinter, const std::string& strInfoFile, CProgressMeter* pMeter);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    // Runs only with the check's arguments.
    using CLoopDialogBase::DoModal;
    int Initialize();
    // The whole decision; ends the dialog with its code.
    void OnInitDialog();
    int Decide();
    // Warns about the flagged cartridges: the end code.
    int DispErrorAndSendEXCmd(const int (&aiFlags)[KTAG_CARTRIDGES]);
    bool IsCheckDue(std::uint32_t dwRC) const;

    std::string m_strPrinter;
    std::string m_strInfoFile;
    CProgressMeter* m_pMeter = nullptr;
    KTAGDATE m_Today;
    bool m_bMKIWT = false;
    KTAGREGION m_Region;
    bool m_bEnded = false;
};

}  // namespace vqr
