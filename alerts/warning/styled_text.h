#pragma once
// CStyledText: gives a static control its own font, text colour and background.
#include <optional>
#include <string>

#include "platform/ui/types.h"

namespace vqr {

// The system's button-text and button-face colours.
inline constexpr platform::ui::ColorRef KTAG_BUTTON_TEXT_COLOR = platform::ui::rgb(0, 0, 0);
inline constexpr platform::ui::ColorRef KTAG_BUTTON_FACE_COLOR = platform::ui::rgb(240, 240, 240);

class CStyledText {
public:
    explicit CStyledText(platform::ui::Hwnd hWnd = 0) : m_hWnd(hWnd) {}

    void Attach(platform::ui::Hwnd hWnd) { m_hWnd = hWnd; }
    platform::ui::Hwnd GetSafeHwnd() const { return m_hWnd; }

    void SetTextColor(int iRed, int iGreen, int iBlue);
    // Also gives the control a background of its own.
    void SetBkColor(int iRed, int iGreen, int iBlue);
    void SetSize(int iPoints) { m_iSize = iPoints; }
    void SetWeight(int iWeight) { m_iWeight = iWeight; }
    void SetFaceName(const std::string& strFace) { m_strFace = strFace; }
    void SetUnderline(bool bUnderline) { m_bUnderline = bUnderline; }

    // Sets `pFont`, or the control's own font made from the settings on first use; then the
    // colours. 0 when there is no control, else 1.
    int ApplyFont(const platform::ui::Font* pFont = nullptr);

    platform::ui::ColorRef GetTextColor() const { return m_crText; }
    platform::ui::ColorRef GetBkColor() const { return m_crBack; }
    bool HasBrush() const { return m_bBrush; }
    const std::optional<platform::ui::Font>& GetFont() const { return m_font; }

private:
    platform::ui::Hwnd m_hWnd;
    std::optional<platform::ui::Font> m_font;
    int m_iWeight = 0;  // 0: the default weight
    int m_iSize = 9;
    platform::ui::ColorRef m_crText = KTAG_BUTTON_TEXT_COLOR;
    platform::ui::ColorRef m_crBack = KTAG_BUTTON_FACE_COLOR;
    bool m_bBrush = false;
    std::string m_strFace = "MS Sans Serif";
    bool m_bUnderline = false;
};

}  // namespace vqr
