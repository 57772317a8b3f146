#pragma once
// CVersionInfoDlg: the version information dialog (template 104), opened from the status
// window's system menu. It shows the driver's, the driver interface program's, the status
// monitor's, the link library's and the status resource module's versions; OK or closing ends it.
#include <string>
#include <string_view>

#include "foundation/dialog/dialog_base.h"
#include "resources/include/ui_ids.h"

namespace vqr {

class CVersionInfoDlg : public CDialogBase {
public:
    CVersionInfoDlg(Hwnd hOwner, std::string_view strDriver, std::string_view strModelId, std::string_view strPrinter,
                    const platform::res::ResourceModule* pModule = nullptr);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    void OnInitDialog();
    void SetVersion(int iControl, const std::string& strVersion) const;
    void ShowControls(int iFirst, int iSecond, bool bShow) const;

    std::string m_strDriver;
    std::string m_strModelId;
    std::string m_strPrinter;
};

}  // namespace vqr
