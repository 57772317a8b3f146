/*
 * Shows the printer status on the status panel: the message, the bold status text, an optionally
 * animated picture, the document in question and the trouble-shoot items. SetViewStatus keeps the
 * last message, frames and document and rewrites only what changed, so a repeated status does not
 * restart the picture. Refresh then applies visibility, which depends on the document and the
 * trouble-shoot state.
 */
#include "status_window/views/status_panel.h"

#include "platform/ui/controls.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Header and icon appear only in layout 2; the trouble-shoot items appear in layouts 1 and 2.
constexpr PANELITEM kItems[] = {
    {IDC_STATUS_HEADER, Layouts({2})},
    {IDC_STATUS_ICON, Layouts({2})},
    {IDC_STATUS_DOCUMENT, LAYOUT_ALL},
    {IDC_STATUS_PICTURE, LAYOUT_ALL},
    {IDC_STATUS_TEXT, LAYOUT_ALL},
    {IDC_STATUS_MESSAGE, LAYOUT_ALL},
    {IDC_TROUBLE_SHOOT_BTN, Layouts({1, 2})},
    {IDC_TROUBLE_SHOOT_LABEL, Layouts({1, 2})},
};

constexpr int kStatusTextPoints = 12;

bool IsTroubleShootItem(int iCtrlId) { return iCtrlId == IDC_TROUBLE_SHOOT_BTN || iCtrlId == IDC_TROUBLE_SHOOT_LABEL; }

}  // namespace

CStatusPanel::CStatusPanel() : CViewPanel(kItems) {}

bool CStatusPanel::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    if (!CViewPanel::Initialize(hWnd, pModule, names)) return false;
    // A failed picture window fails the whole panel.
    if (!m_Picture.Create(hWnd, IDC_STATUS_PICTURE, STATUS_PICTURE_CX, STATUS_PICTURE_CY)) return false;
    AttachWindow(IDC_STATUS_PICTURE, m_Picture.GetSafeHwnd());
    // The status text stands out: the dialog's face at 12 points, bold.
    ui::Font font = ui::default_gui_font();
    font.points = kStatusTextPoints;
    font.weight = 700;
    ui::set_control_font(Item(IDC_STATUS_TEXT), font);
    // The caches are emptied, so the first status with any message, frames or document writes it.
    m_aFrames.clear();
    m_strMessage.clear();
    m_strDocument.clear();
    return true;
}

void CStatusPanel::Release() {
    m_Picture.Stop();
    CViewPanel::Release();
}

bool CStatusPanel::IsItemVisible(int iCtrlId) const {
    // The document line hides while empty, the trouble-shoot items need a trouble-shoot type, and
    // everything else shows.
    if (iCtrlId == IDC_STATUS_DOCUMENT) return !m_strDocument.empty();
    return !IsTroubleShootItem(iCtrlId) || m_bTroubleShoot;
}

// Hidden items are also disabled.
bool CStatusPanel::IsItemEnabled(int iCtrlId) const { return IsItemVisible(iCtrlId); }

void CStatusPanel::SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) {
    if (m_hWnd == 0) return;
    std::string strMessage;
    std::string strText;
    std::vector<int> aFrames;
    PictureRow row{};
    // Without a status, the message and text stay empty and the picture has no frames.
    if (pStatus) {
        pStatus->GetStatusMessage(strMessage);
        pStatus->GetStatusText(strText);
        pStatus->GetPictureInfo(row);
        // Zero ids are skipped: image 5 with second image 0 gives one frame.
        if (row.iImage) aFrames.push_back(row.iImage);
        if (row.iSecondImage) aFrames.push_back(row.iSecondImage);
    }
    if (strMessage != m_strMessage) {
        m_strMessage = strMessage;
        ui::set_window_text(Item(IDC_STATUS_MESSAGE), strMessage);
    }
    // The text is rewritten on every status, unlike the message.
    ui::set_window_text(Item(IDC_STATUS_TEXT), strText);
    if (aFrames != m_aFrames) {
        m_aFrames = aFrames;
        m_Picture.Stop();
        if (m_pModule) m_Picture.SetFrames(*m_pModule, aFrames);
        // A picture that is not animated still shows its first frame.
        if (m_Picture.Start(PICTURE_PERIOD_MS) && !row.iAnimated) m_Picture.Stop();
    }
    m_bTroubleShoot = pStatus && pStatus->GetTroubleShootInfo(nullptr) != TROUBLESHOOT_TYPE_NONE;
    // The document the status is about while a job prints, such as the one out of paper.
    const std::string strDocument = progress.bCurrentJob ? progress.strDocument : std::string();
    if (strDocument != m_strDocument) {
        m_strDocument = strDocument;
        ui::set_window_text(Item(IDC_STATUS_DOCUMENT), strDocument);
    }
    // Comes last, so visibility reflects the new document and trouble-shoot state.
    Refresh();
}

}  // namespace vqr
