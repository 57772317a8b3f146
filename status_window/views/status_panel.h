#pragma once
// The status panel: header picture, status picture (animated when the picture row says so),
// status text in a larger font, message, status icon and the trouble-shooting button.
// Layout 1 is the pop-up form's compact band, layout 2 the detail form's.
#include <vector>

#include "foundation/dialog/animate_picture.h"
#include "status_window/views/view_panel.h"

namespace vqr {

class CStatusPanel : public CViewPanel {
public:
    CStatusPanel();

    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) override;
    void Release() override;
    void SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) override;

    // The frames the status picture cycles through now.
    const std::vector<int>& GetPictureFrames() const { return m_aFrames; }

protected:
    bool IsItemVisible(int iCtrlId) const override;
    bool IsItemEnabled(int iCtrlId) const override;

private:
    CAnimatePicture m_Picture;
    std::vector<int> m_aFrames;
    std::string m_strMessage;
    std::string m_strDocument;  // the current job's document, empty without one
    bool m_bTroubleShoot = false;
};

// Size of the status picture and the progress animation, in pixels.
inline constexpr int STATUS_PICTURE_CX = 111;
inline constexpr int STATUS_PICTURE_CY = 88;
// Period of the picture animations.
inline constexpr unsigned PICTURE_PERIOD_MS = 600;

}  // namespace vqr
