#pragma once
// CEntryIconDlg: asks whether the printer gets an icon in the notification area (template 145):
// string 247, a picture switching between bitmaps 501 and 500 every second, OK and Cancel.
#include "foundation/dialog/animate_picture.h"
#include "foundation/dialog/dialog_base.h"

namespace vqr {

class CEntryIconDlg : public CDialogBase {
public:
    // pBitmaps: the module of the picture's bitmaps (the dialog's own module when null).
    CEntryIconDlg(Hwnd hOwner, const platform::res::ResourceModule* pModule,
                  const platform::res::ResourceModule* pBitmaps);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    void OnInitDialog();

    const platform::res::ResourceModule* m_pBitmaps;
    CAnimatePicture m_Picture;
};

}  // namespace vqr
