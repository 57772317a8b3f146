#pragma once
// The four cartridge warnings: the cartridges whose logo is not accepted, a main text and three or
// four lower texts, an icon, OK and Cancel, a help button when a help file is there and (template
// 135) a how-to-buy button. Texts, colours, fonts and icon placement all come from the resource
// module's strings, so each region's wording and look are set there.
#include <cstdint>
#include <string>

#include "alerts/chip/ktag_data.h"
#include "alerts/warning/styled_text.h"
#include "foundation/dialog/dialog_base.h"

namespace vqr {

class CProgressMeter;

// End codes of a warning besides -1 (the template cannot be run).
enum : int { KTAG_WARNING_OK = 1, KTAG_WARNING_CANCEL = 2, KTAG_WARNING_NOTICE = 16 };

inline constexpr int KTAG_LOWER_TEXTS_MAX = 4;
inline constexpr int KTAG_STYLE_GROUPS_MAX = 6;

// What sets one warning apart from the others.
struct KTAGWARNINGROW {
    const char* pszClass;  // null ends the table
    int iTemplateId;
    int iRegionKind;  // 0: the fallback of every region
    int iMainText;
    int aiLowerText[KTAG_LOWER_TEXTS_MAX];  // 0 after the last
    int iStyleGroups;
    int iStyleBase;
    int iIconSize;
    int iBackground;
    int iHelpFile;
    int iIconPosition;
    int iDefaultIconX;
    int iDefaultIconY;
    bool bLink;
};
extern const KTAGWARNINGROW g_KtagWarningTable[];

class CKtagWarningDlg : public CDialogBase {
public:
    explicit CKtagWarningDlg(const KTAGWARNINGROW& row);

    // 1 OK, 2 Cancel or closed, 16 a progress notice (or no wait reason at the start), -1 the
    // template cannot be run.
    int DoModal(const int (&aiFlags)[KTAG_CARTRIDGES], CProgressMeter* pMeter, int iRegionParam);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;
    bool EndDialog(LResult nResult) override;

    // What the dialog settled on, for tests and the gallery.
    const std::string& GetHelpPath() const { return m_strHelpPath; }
    platform::ui::Rect GetIconRect() const;

private:
    // Runs only with the check's arguments.
    using CDialogBase::DoModal;
    void OnInitDialog();
    void MakeMsgString();
    void SetControlAttributes();
    void ShowControls();
    void OnPaint(platform::ui::Painter* pPainter);
    void OnCommand(int iId);
    std::string LoadString(int iId) const;
    // The style string of group k (1-based) and item j.
    std::string StyleString(int iGroup, int iItem) const;
    void ApplyStyleGroup(int iGroup, CStyledText& text);

    const KTAGWARNINGROW& m_Row;
    int m_aiFlags[KTAG_CARTRIDGES] = {};
    int m_iRegionParam = 0;
    std::uint32_t m_dwSavedNoticeWnd = 0;
    CProgressMeter* m_pMeter = nullptr;
    CStyledText m_MainText;
    CStyledText m_HiddenText;
    CStyledText m_aRowText[KTAG_CARTRIDGES];
    CStyledText m_aLowerText[KTAG_LOWER_TEXTS_MAX];
    std::string m_strMainText;
    std::string m_astrRows[KTAG_CARTRIDGES];
    std::string m_astrLower[KTAG_LOWER_TEXTS_MAX];
    std::string m_strHelpPath;
    platform::ui::ColorRef m_crBack = KTAG_BUTTON_FACE_COLOR;
    int m_iIconId = 0;
    int m_iIconX = 0;
    int m_iIconY = 0;
    int m_iIconWidth = 32;
    int m_iIconHeight = 32;
    const platform::res::ResourceModule* m_pIconModule = nullptr;
    std::string m_strLink;
};

// The four warnings by name, each with its own row.
class CKtagFY06WrDlg : public CKtagWarningDlg {
public:
    CKtagFY06WrDlg();
};
class CKtagFY06WrDlg2 : public CKtagWarningDlg {
public:
    CKtagFY06WrDlg2();
};
class CKtagFY06WrDlg3 : public CKtagWarningDlg {
public:
    CKtagFY06WrDlg3();
};
class CKtagFY06WrDlg4 : public CKtagWarningDlg {
public:
    CKtagFY06WrDlg4();
};

// Shows the warning of the region kind (1 → 133, 2 → 134, 3 → 135, each only when the resource
// module holds its template) and, when none was shown, 132. Its end code; the result is traced as
// "Warning result : iRet = %s\n".
int ShowKtagWarning(int iRegionKind, const int (&aiFlags)[KTAG_CARTRIDGES], CProgressMeter* pMeter, int iRegionParam);

}  // namespace vqr
