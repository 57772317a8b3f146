#pragma once
// CSectorGraph: the remain-ink gauge of the ink order dialog, a half-ellipse sector that fills
// with the remaining ink. Its window, of the class "VQRRemainInkViewClass" titled "CSectorGraph",
// takes the place of a placeholder control of the dialog.
#include "platform/resource/module.h"
#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr const char* REMAININK_CLASS = "VQRRemainInkViewClass";
inline constexpr const char* SECTORGRAPH_TITLE = "CSectorGraph";
inline constexpr int SECTORGRAPH_ICON_UNKNOWN = 15110;
inline constexpr int SECTORGRAPH_ICON_ERROR = 15111;

// Colours as stored (0x00BBGGRR).
inline constexpr platform::ui::ColorRef SECTOR_NORMAL = 0x00FF00;
inline constexpr platform::ui::ColorRef SECTOR_WARNING = 0x00FFFF;
inline constexpr platform::ui::ColorRef SECTOR_GREY = 0x999999;
inline constexpr platform::ui::ColorRef SECTOR_MARKER = 26367;

// Centre and radii of the gauge in a client area of cx x cy pixels.
struct SECTORGEOMETRY {
    platform::ui::Point ptCentre;
    int iRadiusX;
    int iRadiusY;
};
SECTORGEOMETRY GetSectorGeometry(int cx, int cy);

// The level angle in degrees, screen y pointing down: -180 for 0, -175.5 for 1, 180 for 100,
// level x 3.6 - 180 otherwise.
double GetLevelAngle(int iLevel);

class CSectorGraph {
public:
    enum State { STATE_LEVEL, STATE_UNKNOWN, STATE_ERROR };

    CSectorGraph() = default;
    ~CSectorGraph();
    CSectorGraph(const CSectorGraph&) = delete;
    CSectorGraph& operator=(const CSectorGraph&) = delete;

    // Registers the class (once per module) and makes the window at the position and size of
    // control iPlaceholderId of hDialog, which is hidden; icons come from pModule (may be null).
    bool Create(platform::ui::Hwnd hDialog, int iPlaceholderId, const platform::res::ResourceModule* pModule);

    void SetLevel(int iLevel);          // 0..100
    void SetWarningLevel(int iLevel);   // the sector turns yellow at or below it
    void SetState(State eState);
    void SetMarker(bool bEnable, int iLevel);  // the small dot on the rim at that level

    platform::ui::Hwnd GetSafeHwnd() const { return m_hWnd; }
    int GetLevel() const { return m_iLevel; }

    // The sector's colour as the state and level give it.
    platform::ui::ColorRef GetSectorColour() const;
    void Paint(platform::ui::Painter& painter, int cx, int cy) const;

private:
    static platform::ui::LResult WindowProc(platform::ui::Hwnd hWnd, platform::ui::Uint uMsg, platform::ui::WParam wParam,
                                            platform::ui::LParam lParam);
    void Refresh() const;

    platform::ui::Hwnd m_hWnd = 0;
    const platform::res::ResourceModule* m_pModule = nullptr;
    int m_iLevel = 0;
    int m_iWarningLevel = 0;
    State m_eState = STATE_LEVEL;
    bool m_bMarker = false;
    int m_iMarkerLevel = 0;
};

}  // namespace vqr
