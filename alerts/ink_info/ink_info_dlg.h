#pragma once
// CInkInfoDlg: the ink information dialog. It reads the chip of each of the six cartridges over a
// command channel of its own and shows, per cartridge, its ink icon, production date, cartridge
// name, type and whether its logo is accepted.
#include <cstdint>
#include <memory>
#include <string>

#include "alerts/chip/ktag_data.h"
#include "foundation/dialog/dialog_base.h"
#include "status/status_buff.h"

namespace vqr {

class CTwCmdChnl;

inline constexpr int IDD_INK_INFO_DIALOG = 136;
// The four rows of six cells: production date, cartridge name, type, logo.
inline constexpr int INKINFO_ROWS = 4;
// Without a logo flag word the chips' logo texts are judged.
inline constexpr std::uint32_t INKINFO_NO_LOGO_FLAGS = 0xFFFFFFFF;

// The icon of an ink icon code (0 for none), from the bitmap module.
int GetInkIconId(std::uint16_t wInkCode);

class CInkInfoDlg : public CDialogBase {
public:
    explicit CInkInfoDlg(Hwnd hOwner = 0);
    ~CInkInfoDlg() override;

    // Runs the dialog for the printer; strInfoFile is the printer's information file (its "KTAG"
    // section names the cartridges). IDCANCEL when closed, -1 when the template cannot be run.
    int DoModal(const std::string& strPrinter, const std::string& strInfoFile,
                const std::uint16_t (&awInkIcon)[KTAG_CARTRIDGES]);
    // The same, judging the logos by the status reply's logo flag word.
    int DoModal(const std::string& strPrinter, const std::string& strInfoFile,
                const std::uint16_t (&awInkIcon)[KTAG_CARTRIDGES], std::uint32_t dwLogoFlags);

    // A new status record of the printer while the dialog is open: its inks' icons are shown.
    void SetPrinterStatus(const StatusBuff& buff);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    // Runs only with the printer's arguments.
    using CDialogBase::DoModal;
    void OnInitDialog();
    bool StartChannel();
    void OnCommandResult(WParam wParam, LParam lParam);
    void ShowIcons();
    void SetCell(int iRow, int iSlot, const std::string& strText);
    void FillColumn(int iSlot);
    void FillFailedColumn(int iSlot);
    // The name and the type text of the "KTAG" key whose ink codes are the chip's.
    bool FindCartridge(const KTAGINFO& info, std::string& strName, std::string& strType) const;
    std::string LoadString(int iId) const;
    void StopChannel();

    std::string m_strPrinter;
    std::string m_strInfoFile;
    std::uint16_t m_awInkIcon[KTAG_CARTRIDGES] = {};
    std::uint32_t m_dwLogoFlags = INKINFO_NO_LOGO_FLAGS;
    int m_aiLogoFlags[KTAG_CARTRIDGES] = {};
    std::unique_ptr<CTwCmdChnl> m_pCmdChannel;
    int m_iSlot = 0;
    KTAGINFO m_aKtagInfo[KTAG_CARTRIDGES];
};

}  // namespace vqr
