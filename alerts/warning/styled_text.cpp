/*
 * Holds a control's text colour, background and font settings and applies them to the attached
 * window in ApplyFont. The setters only store values, clamping each colour channel to 0 to 255.
 */
#include "alerts/warning/styled_text.h"

#include "platform/ui/controls.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr int FW_NORMAL = 400;

// For example, 300 becomes 255 and -5 becomes 0.
std::uint8_t Channel(int iValue) { return static_cast<std::uint8_t>(iValue < 0 ? 0 : iValue > 255 ? 255 : iValue); }

}  // namespace

void CStyledText::SetTextColor(int iRed, int iGreen, int iBlue) {
    m_crText = ui::rgb(Channel(iRed), Channel(iGreen), Channel(iBlue));
}

void CStyledText::SetBkColor(int iRed, int iGreen, int iBlue) {
    m_crBack = ui::rgb(Channel(iRed), Channel(iGreen), Channel(iBlue));
    // ApplyFont paints the control's background only after a background colour has been set here.
    m_bBrush = true;
}

// Returns 0 and changes nothing when no window is attached. Without a font argument, the font is
// built once from the stored face, size, weight (0 meaning 400) and underline, then reused, so
// later setters do not change it.
int CStyledText::ApplyFont(const ui::Font* pFont) {
    if (m_hWnd == 0) return 0;
    if (pFont == nullptr) {
        if (!m_font) m_font = ui::Font{m_strFace, m_iSize, m_iWeight == 0 ? FW_NORMAL : m_iWeight, m_bUnderline};
        pFont = &*m_font;
    }
    ui::set_control_font(m_hWnd, *pFont);
    ui::set_text_color(m_hWnd, m_crText);
    if (m_bBrush) ui::set_background_color(m_hWnd, m_crBack);
    return 1;
}

}  // namespace vqr
