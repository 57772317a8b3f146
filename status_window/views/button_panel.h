#pragma once
// The button panel: the main button (IDOK) and the sub-button, labelled by their button types,
// and the owner-drawn ink order button. Layout 1 is the pop-up form (the sub-button takes the
// focus), layout 2 the detail form (the main button takes it); 3 and 4 keep the panel hidden.
#include <string_view>

#include "status_window/views/view_panel.h"

namespace vqr {

// Draws an owner-drawn ink order button (the status window's, the ink-order pop-up's Where to buy):
// filled in the highlight colour (grey when disabled), framed, its caption in bold.
void DrawInkOrderButton(const platform::ui::DrawItem& item, std::string_view strCaption);

class CButtonPanel : public CViewPanel {
public:
    CButtonPanel();

    void SetViewStatus(const CPrinterStatus*, const VIEWPROGRESS&) override {}
    void TakeFocus() override;
    bool DrawItem(const platform::ui::DrawItem& item) override;

    // Labels the buttons with the strings of their types; a button shows only when its type is
    // nonzero and has a string.
    void SetButtons(int iMainButton, int iSubButton);
    // The main and sub-button (job actions disable them until a reply or the next change).
    void EnableButtons(bool bEnable);

protected:
    bool IsItemVisible(int iCtrlId) const override;
    bool IsItemEnabled(int iCtrlId) const override;

private:
    bool HasLabel(int iCtrlId) const;

    std::string m_strMain;
    std::string m_strSub;
    bool m_bButtons = true;
};

}  // namespace vqr
