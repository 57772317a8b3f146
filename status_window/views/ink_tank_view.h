#pragma once
// CInkTankView: six ink meters (KLInkMeterLIB) with the cartridge names, the condition marks of
// the record's ink and warning bits, the cartridge-remain text and the ink information buttons.
// Layout 1 serves the pop-up and progress forms, 2 the detail form, 4 the hidden progress form.
#include <array>
#include <cstdint>

#include "status_window/views/view_panel.h"

namespace vqr {

inline constexpr int INKTANK_METERS = 6;

// One meter: its control, the commands that initialise it and set its level, its full scale and
// the label with the cartridge name.
struct INKTANKROW {
    int iCtrlId;
    int iSetCommand;
    int iLevelCommand;
    int iFullScale;
    int iLabelId;
};
extern const INKTANKROW g_InkTankTable[INKTANK_METERS];

// A condition mark: the list (error: the ink bits, warning: the warning bits), the bit of each
// ink's nibble, the meter command and the mark values it carries.
struct INKCONDITIONROW {
    bool bError;
    std::uint32_t dwNibbleBit;
    int iCommand;
    int iMark1;
    int iMark2;
};
extern const INKCONDITIONROW g_InkConditionTable[];
extern const int g_nInkConditionRows;

// The meter colour index of an ink code (-1 for 0xFFFF, no ink).
int GetInkColorIndex(std::uint16_t wInkId);

// The cartridge-remain text for the two levels: the colour text when colour is lower, else the
// black one; empty when either is -1.
std::string GetKtagRemainText(const platform::res::ResourceModule* pModule, int iBlack, int iColour);

class CInkTankView : public CViewPanel {
public:
    CInkTankView();

    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) override;
    void SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) override;

    // The remaining amounts the cartridge-remain channel reported (-1: unknown).
    void ChangeTankKtagRemain(int iBlack, int iColour);

    // The level each meter was given (100 for an invalid ink); -1 where none.
    int GetLevel(int k) const { return m_aLevel[static_cast<std::size_t>(k)]; }
    bool HasInks() const { return m_bHasInks; }

protected:
    bool IsItemPlaced(int iCtrlId) const override;
    bool IsItemEnabled(int iCtrlId) const override;

private:
    // Sends meter k the command with a block of its level, colour and the mark values.
    void SendMeter(int k, int iCommand, int iLevel, int iMark1, int iMark2) const;
    void ClearMeters();
    void ApplyConditions(std::uint32_t dwBits, bool bError);
    void UpdateRemainText();

    int m_nInks = 0;
    bool m_bHasInks = false;
    bool m_bInkIdsKnown = false;
    int m_iStatusNo = 0;
    std::array<std::uint16_t, INKTANK_METERS> m_aInkId{};
    std::array<int, INKTANK_METERS> m_aLevel{};
    int m_iKtagBlack = -1;
    int m_iKtagColour = -1;
};

}  // namespace vqr
