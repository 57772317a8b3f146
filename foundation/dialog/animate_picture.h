#pragma once
// CAnimatePicture: a picture that shows the bitmaps of a list of resource ids one after the
// other, switching on its own timer (id 20) with a period set per use. It is a child window of
// its own class that takes the place of a placeholder control of the dialog.
#include <vector>

#include "platform/resource/module.h"
#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr platform::ui::Uint ANIMATE_TIMER_ID = 20;
inline constexpr const char* ANIMATE_PICTURE_CLASS = "VqrAnimatePicture";

class CAnimatePicture {
public:
    CAnimatePicture() = default;
    ~CAnimatePicture();
    CAnimatePicture(const CAnimatePicture&) = delete;
    CAnimatePicture& operator=(const CAnimatePicture&) = delete;

    // Makes the picture window, cx x cy pixels, at the position of control iPlaceholderId of
    // hDialog, which is hidden. False when there is no such control or the window cannot be made.
    bool Create(platform::ui::Hwnd hDialog, int iPlaceholderId, int cx, int cy);
    // The frames: bitmaps of the module (pictures that are missing are skipped).
    void SetFrames(const platform::res::ResourceModule& module, const std::vector<int>& aBitmapIds);
    // Shows the first frame and starts switching every uPeriodMs; false without window or frames.
    bool Start(platform::ui::Uint uPeriodMs);
    void Stop();

    int GetFrameIndex() const { return m_iFrame; }
    int GetFrameCount() const { return static_cast<int>(m_aFrames.size()); }
    platform::ui::Hwnd GetSafeHwnd() const { return m_hWnd; }

private:
    static platform::ui::LResult WindowProc(platform::ui::Hwnd hWnd, platform::ui::Uint uMsg, platform::ui::WParam wParam,
                                            platform::ui::LParam lParam);
    void OnTimer();
    void OnPaint(platform::ui::Painter& painter) const;

    platform::ui::Hwnd m_hWnd = 0;
    std::vector<platform::ui::Image> m_aFrames;
    int m_iFrame = 0;
};

}  // namespace vqr
