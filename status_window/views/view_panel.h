#pragma once
// CViewPanel: one band of the status window made of controls of the dialog template. The panel
// shows, enables and moves its controls together; a layout number (1 to 4) chooses which of
// them take part, and the derived panels decide per control whether it is wanted at the moment.
// The panel's height is the span of the controls that take part, so stacked panels leave no gaps.
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/resource/module.h"
#include "platform/ui/painter.h"
#include "platform/ui/types.h"
#include "status/printer_status.h"
#include "status_window/views/view_defs.h"

namespace vqr {

// A control of a panel and the layouts it takes part in (bit n for layout n).
struct PANELITEM {
    int iCtrlId;
    unsigned uLayouts;
};
inline constexpr unsigned LAYOUT_ALL = 0x1E;
constexpr unsigned Layouts(std::initializer_list<int> layouts) {
    unsigned u = 0;
    for (int n : layouts) u |= 1u << n;
    return u;
}

class CViewPanel {
public:
    explicit CViewPanel(std::span<const PANELITEM> items) : m_aItems(items) {}
    virtual ~CViewPanel() = default;
    CViewPanel(const CViewPanel&) = delete;
    CViewPanel& operator=(const CViewPanel&) = delete;

    virtual void Destroy();
    // Finds the panel's controls; false when one is missing from the template.
    virtual bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names);
    virtual void Release();
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void Enable(bool bEnable);
    virtual bool IsVisible() const { return m_bVisible; }
    virtual void Show(bool bShow);
    virtual void TakeFocus() {}
    // Width and height in pixels.
    virtual platform::ui::Point GetSize() const;
    virtual void MoveTo(int x, int y);
    virtual void SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) = 0;
    // True when the item was one of this panel's owner-drawn controls.
    virtual bool DrawItem(const platform::ui::DrawItem&) { return false; }
    virtual void SetLayout(int iLayout);

    int GetLayout() const { return m_iLayout; }

protected:
    // Whether a control takes part in the current layout (is placed, counted in the size).
    virtual bool IsItemPlaced(int iCtrlId) const;
    // Whether a placed control is wanted visible, and enabled, at the moment.
    virtual bool IsItemVisible(int) const { return true; }
    virtual bool IsItemEnabled(int) const { return true; }
    // Shows, enables and places the controls again after a change of what they want.
    void Refresh();
    platform::ui::Hwnd Item(int iCtrlId) const;
    // A window of the panel's own (an animated picture) that stands in for a placeholder
    // control: it follows the placeholder's position and visibility, the placeholder stays hidden.
    void AttachWindow(int iPlaceholderId, platform::ui::Hwnd hWnd);
    std::string String(int id) const;

    platform::ui::Hwnd m_hWnd = 0;
    const platform::res::ResourceModule* m_pModule = nullptr;

private:
    struct PLACED {
        int iCtrlId;
        platform::ui::Hwnd hCtrl;
        platform::ui::Rect rcOrigin;  // in the template's layout
        platform::ui::Hwnd hStandIn = 0;
    };
    int OriginTop() const;

    std::span<const PANELITEM> m_aItems;
    std::vector<PLACED> m_aPlaced;
    platform::ui::Point m_ptAt{-1, -1};  // where MoveTo put the panel; -1: where the template has it
    bool m_bEnabled = true;
    bool m_bVisible = true;
    int m_iLayout = 1;
};

// The cut-off margin above and below each panel, in pixels.
inline constexpr int PANEL_MARGIN = 4;

}  // namespace vqr
