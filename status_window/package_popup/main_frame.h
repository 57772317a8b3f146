#pragma once
// The package pop-up: a picture of the package of the cartridge an ink needs, a button that prints
// that picture on the printer (to take to a shop), a close button, a check box that stops further
// pop-ups for the ink and, in the second version, a button that opens the shop page of the
// cartridge. CMainFrame is the first version (template 120), CMainFrame2 the second (129); both
// ask CConfirm (121) before printing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/dialog/dialog_base.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr int IDD_PACKAGE_POPUP = 120;
inline constexpr int IDD_PACKAGE_POPUP2 = 129;
inline constexpr int IDD_PACKAGE_CONFIRM = 121;

enum : int {
    IDC_PKG_PRINT = 31141,
    IDC_PKG_CLOSE = 31142,
    IDC_PKG_PICTURE = 31143,
    IDC_PKG_NO_MORE = 31144,
    IDC_PKG_SHOP = 31145,
    IDC_CONFIRM_PRINT = 31151,
    IDC_CONFIRM_CANCEL = 31152,
    IDC_CONFIRM_TEXT = 31153,
};

inline constexpr int IDR_PACKAGE_INK_TABLE = 31190;

// The colour letters of a per-ink key ("Color") and the picture of version 1 / the ink number of
// version 2 they stand for.
struct PACKAGECOLORROW {
    const char* pszColor;  // null ends the table: any other colour
    int iBitmapId;
    int iInkNumber;
};
extern const PACKAGECOLORROW g_PackageColorTable[];
// The row of a colour; the table's last row (black) for an unknown one.
const PACKAGECOLORROW& FindPackageColor(std::string_view strColor);

// One record of the ink table: ink number, picture and cartridge text.
struct INKTABLEROW {
    std::uint16_t wInkNo;
    std::uint16_t wBmpId;
    std::uint16_t wStrId;
};
// The record of `iInkNumber` in the table's bytes, or its first record when none has it; nullopt
// for a table without records.
std::optional<INKTABLEROW> SelectInkTableRow(std::span<const std::uint8_t> abyTable, int iInkNumber, int* piIndex);

// Where the picture lands on the printed page: stretched by the printer's dots per inch over the
// screen's, centred in an 80 x 100 mm card (never left of or above the paper's corner).
platform::ui::Rect PlacePackagePicture(int iWidth, int iHeight, int iScreenDpi, int iPrinterDpi);

// What the pop-up is opened for.
struct PACKAGEPOPUP {
    std::string strPrinter;
    std::string strDriver;
    std::string strPort;
    std::string strInkNumber;
    std::string strState;  // "Low", "Low2" (version 2) or "End"
    std::string strModelID;
    std::string strSiteNo;  // version 2
    std::string strUrlFormat;
    std::string strUserKey;  // the printer's current-user key
};

class CMainFrameBase : public CLoopDialogBase {
public:
    CMainFrameBase(int iTemplateId, const platform::res::ResourceModule* pModule,
                   const platform::res::ResourceModule* pBitmaps, PACKAGEPOPUP popup);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

    std::uint16_t GetBitmapId() const { return m_wBitmapId; }
    const std::string& GetCartridgeText() const { return m_strCartridge; }

protected:
    // Chooses the picture (and the cartridge text) of the ink; false ends the window.
    virtual bool SelectInkInfo() = 0;
    virtual const char* Name() const = 0;
    virtual bool HasShopButton() const { return false; }
    void OnInitDialog();
    void OnClose();
    void OnPrintImage();
    void OnOpenUrl();
    // Prints the picture as a one-page document on the printer; false (traced) when it fails.
    bool OnPrintImageType1_2();
    void EnableButtons(bool bEnable);
    std::string LoadString(int iId) const;
    // The per-ink key "IC_JP\\PopupInk<ink number>" under the printer's current-user key.
    std::string InkKeyPath() const;

    PACKAGEPOPUP m_Popup;
    const platform::res::ResourceModule* m_pBitmaps;
    std::string m_strCartridge;
    std::uint16_t m_wBitmapId = 0;
};

// Version 1: the picture by the ink's colour.
class CMainFrame : public CMainFrameBase {
public:
    CMainFrame(const platform::res::ResourceModule* pModule, const platform::res::ResourceModule* pBitmaps,
               PACKAGEPOPUP popup)
        : CMainFrameBase(IDD_PACKAGE_POPUP, pModule, pBitmaps, std::move(popup)) {}

protected:
    bool SelectInkInfo() override;
    const char* Name() const override { return "CMainFrame"; }
};

// Version 2: picture and cartridge text from the module's ink table, and the shop button.
class CMainFrame2 : public CMainFrameBase {
public:
    CMainFrame2(const platform::res::ResourceModule* pModule, const platform::res::ResourceModule* pBitmaps,
                PACKAGEPOPUP popup)
        : CMainFrameBase(IDD_PACKAGE_POPUP2, pModule, pBitmaps, std::move(popup)) {}

protected:
    bool SelectInkInfo() override;
    const char* Name() const override { return "CMainFrame2"; }
    bool HasShopButton() const override { return true; }
};

// The question before printing: 1 print, 2 not.
class CConfirm : public CDialogBase {
public:
    CConfirm(Hwnd hOwner, const platform::res::ResourceModule* pModule)
        : CDialogBase(IDD_PACKAGE_CONFIRM, hOwner, pModule) {}

    LResult DoModal() override;
    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

private:
    void OnInitDialog();
};

}  // namespace vqr
