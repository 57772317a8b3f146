#pragma once
// CTroubleShootDlg: the trouble-shooting viewer (template 103). It pages through the steps of a
// data resource: each page has a text, an animated picture and flags that set the buttons. Back
// and Next turn the pages; More Help, OK and closing end the viewer.
#include <string_view>

#include "foundation/dialog/animate_picture.h"
#include "foundation/dialog/dialog_base.h"
#include "status_window/detail/trouble_viewer_data.h"

namespace vqr {

inline constexpr int TS_PICTURE_CX = 160;
inline constexpr int TS_PICTURE_CY = 120;

class CTroubleShootDlg : public CDialogBase {
public:
    // svData: the data resource's bytes, which must outlive the run.
    CTroubleShootDlg(Hwnd hOwner, std::string_view svData, const platform::res::ResourceModule* pModule = nullptr);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    int GetPage() const { return m_iPage; }

private:
    bool OnInitDialog();
    void ShowPage(int iPage);
    void ShowButton(int iId, bool bShow, bool bEnable) const;

    std::string_view m_svData;
    TSDATA m_Data;
    int m_iPage = 0;
    CAnimatePicture m_Picture;
};

}  // namespace vqr
