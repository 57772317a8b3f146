/*
 * Drives six ink meter controls, their labels and the cartridge-remain text from a printer status
 * record and from separately reported remain amounts. SetViewStatus compares the record's ink
 * count with the model's. A mismatch clears the meters and drops them from the layout. Otherwise
 * new ink codes recolour and relabel every meter, then the levels follow, then the error and
 * warning marks. The remain text is worked out last because it depends on the levels just stored.
 */
#include "status_window/views/ink_tank_view.h"

#include <algorithm>
#include <iterator>

#include "foundation/trace/trace_log.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_ops.h"
#include "status/resource_text.h"
#include "status_window/ink_meter/ink_meter_info.h"

namespace vqr {

namespace ui = platform::ui;

// Row k serves meter k, and the same k indexes m_aInkId, m_aLevel and the record's ink slots.
const INKTANKROW g_InkTankTable[INKTANK_METERS] = {
    {390, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 359}, {391, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 360},
    {392, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 361}, {393, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 362},
    {394, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 363}, {395, IMC_ISO_INIT, IMC_ISO_LEVEL, 100, 364},
};

// Error rows apply to the record's ink bits and warning rows to its warning bits, each list in
// table order.
const INKCONDITIONROW g_InkConditionTable[] = {
    {true, 0x2, IMC_ISO_ERROR_MARKS, 1, 1},   // end state (0xFE)
    {true, 0x4, IMC_ISO_ERROR_MARKS, 1, 1},   // not available (0xFF)
    {true, 0x1, IMC_ISO_ERROR, 0, 1},   // ink end
    {true, 0x8, IMC_ISO_ERROR_MARKS, 0, 1},   // cartridge state (0xFD)
    {false, 0x2, IMC_ISO_WARNING, 0, 0},  // warning 0x30 + k
    {false, 0x1, IMC_ISO_WARNING, 0, 0},  // warning 0x10 + k
};
const int g_nInkConditionRows = static_cast<int>(std::size(g_InkConditionTable));

namespace {

struct INKCOLORROW {
    std::uint16_t wInkId;
    int iColorIndex;
};
// Searched in order; the sentinel row's index serves every other code.
constexpr INKCOLORROW kInkColorTable[] = {
    {5, 4}, {1, 0}, {2, 4}, {6, 5}, {3, 5}, {7, 6}, {4, 2}, {0xFFFF, -1}, {0, 0},
};

// Levels of 253 to 255 are not amounts: the ink is invalid and drawn full.
constexpr std::uint8_t kFirstInvalidLevel = 253;
// The remain text shows only while every ink is below this level.
constexpr int kRemainTextBelow = 51;

constexpr unsigned kBodyLayouts = LAYOUT_ALL;

// Each id run is consecutive, so the offset from its first id is the meter index.
bool IsMeter(int iCtrlId) { return iCtrlId >= IDC_INKMETER_FIRST && iCtrlId < IDC_INKMETER_FIRST + INKTANK_METERS; }
bool IsLabel(int iCtrlId) { return iCtrlId >= IDC_INKLABEL_FIRST && iCtrlId < IDC_INKLABEL_FIRST + INKTANK_METERS; }

// Everything except the two information buttons appears in every layout; those two are bound to
// layout 2 and layout 1.
constexpr PANELITEM kItems[] = {
    {IDC_INKTANK_FRAME, kBodyLayouts},
    {390, kBodyLayouts}, {391, kBodyLayouts}, {392, kBodyLayouts}, {393, kBodyLayouts}, {394, kBodyLayouts}, {395, kBodyLayouts},
    {359, kBodyLayouts}, {360, kBodyLayouts}, {361, kBodyLayouts}, {362, kBodyLayouts}, {363, kBodyLayouts}, {364, kBodyLayouts},
    {IDC_KTAGREMAIN_TEXT, kBodyLayouts},
    {IDC_KTAGINFO_BTN, Layouts({2})},
    {IDC_KTAGINFO_ALT_BTN, Layouts({1})},
};


// The text of one level: the full, the level and the empty string of a kind.
std::string RemainText(const platform::res::ResourceModule* pModule, int iFirstId, int iLevel) {
    // Uses three adjacent strings starting at iFirstId. Example: level 30 formats the middle one
    // with "30"; 100 or more picks the first, and 0 or less the third.
    if (iLevel >= 100) return platform::res::module_string(pModule, iFirstId);
    if (iLevel <= 0) return platform::res::module_string(pModule, iFirstId + 2);
    return FormatResourceText(platform::res::module_string(pModule, iFirstId + 1), {std::to_string(iLevel)});
}

}  // namespace

// Stops at a match or at the zero row. Code 6 gives 5, while an unlisted code reaches the last row
// and gives 0.
int GetInkColorIndex(std::uint16_t wInkId) {
    const INKCOLORROW* pRow = kInkColorTable;
    while (pRow->wInkId != 0 && pRow->wInkId != wInkId) ++pRow;
    return pRow->iColorIndex;
}

std::string GetKtagRemainText(const platform::res::ResourceModule* pModule, int iBlack, int iColour) {
    TraceScope scope("CInkTankView::ChangeTankKtagRemain");
    if (iBlack == -1 || iColour == -1) return {};
    // A tie shows black. Example: black 40 and colour 20 give the colour text for 20.
    if (iColour < iBlack) {
        TraceWrite(scope, "Color's string\n");
        return RemainText(pModule, IDS_REMAIN_COLOUR, iColour);
    }
    TraceWrite(scope, "Black's string\n");
    return RemainText(pModule, IDS_REMAIN_BLACK, iBlack);
}

CInkTankView::CInkTankView() : CViewPanel(kItems) {}

bool CInkTankView::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    if (!CViewPanel::Initialize(hWnd, pModule, names)) return false;
    // Clamped so that every loop up to m_nInks stays inside the six-entry arrays and table.
    m_nInks = std::clamp(names.iInkColorNum, 0, INKTANK_METERS);
    m_bHasInks = false;
    // Forces the first matching record to send colours, init commands and labels.
    m_bInkIdsKnown = false;
    m_aLevel.fill(-1);
    ClearMeters();
    return true;
}

bool CInkTankView::IsItemPlaced(int iCtrlId) const {
    if (!CViewPanel::IsItemPlaced(iCtrlId)) return false;
    if (iCtrlId == IDC_KTAGINFO_BTN || iCtrlId == IDC_KTAGINFO_ALT_BTN) return true;
    // Without inks to show the view keeps only its buttons; meters beyond the model's count go.
    if (!m_bHasInks) return false;
    // Example: with four inks, meters 0 to 3 are placed and meters 4 and 5 are not.
    if (IsMeter(iCtrlId)) return iCtrlId - IDC_INKMETER_FIRST < m_nInks;
    if (IsLabel(iCtrlId)) return iCtrlId - IDC_INKLABEL_FIRST < m_nInks;
    return true;
}

bool CInkTankView::IsItemEnabled(int iCtrlId) const {
    // Only the detail layout without inks restricts anything: the other information button goes
    // off, and the information button follows the status number.
    if (m_bHasInks || GetLayout() != 2) return true;
    if (iCtrlId == IDC_KTAGINFO_ALT_BTN) return false;
    if (iCtrlId == IDC_KTAGINFO_BTN) return m_iStatusNo != STATUS_NO_STORED;
    return true;
}

void CInkTankView::SendMeter(int k, int iCommand, int iLevel, int iMark1, int iMark2) const {
    // Slots not set here reach the control as 0; the block is a local and is valid only during
    // this call.
    std::array<int, INKBLOCK_SIZE> block{};
    block[INKBLOCK_COUNT] = iCommand == IMC_OWN_COLOUR ? GetInkColorIndex(m_aInkId[static_cast<std::size_t>(k)]) : 1;
    block[1] = iLevel;
    block[INKBLOCK_COLOUR] = GetInkColorIndex(m_aInkId[static_cast<std::size_t>(k)]);
    block[INKBLOCK_CURRENT] = 1;
    block[INKBLOCK_FULLSCALE] = g_InkTankTable[k].iFullScale;
    block[INKBLOCK_MARK1] = iMark1;
    block[INKBLOCK_MARK2] = iMark2;
    ui::send_message(Item(g_InkTankTable[k].iCtrlId), ui::WM_USER, static_cast<ui::WParam>(iCommand), reinterpret_cast<ui::LParam>(block.data()));
}

void CInkTankView::ClearMeters() {
    for (int k = 0; k < INKTANK_METERS; ++k) SendMeter(k, IMC_ISO_ERROR_MARKS, 0, 0, 0);
}

void CInkTankView::ApplyConditions(std::uint32_t dwBits, bool bError) {
    TraceScope scope("CInkTankView::SetViewStatus");
    TraceWrite(scope, bError ? "Condition.Error : %lx\n" : "Condition.Warning : %lx\n", static_cast<unsigned long>(dwBits));
    for (int r = 0; r < g_nInkConditionRows; ++r) {
        const INKCONDITIONROW& row = g_InkConditionTable[r];
        if (row.bError != bError) continue;
        for (int k = 0; k < INKTANK_METERS; ++k) {
            // Ink k owns bits 4k to 4k+3. Example: bits 0x20 match nibble bit 0x2 at k = 1.
            if ((dwBits >> (4 * k) & row.dwNibbleBit) == 0) continue;
            TraceWrite(scope, "Send to ctrl message : %d\n", row.iCommand);
            SendMeter(k, row.iCommand, std::max(m_aLevel[static_cast<std::size_t>(k)], 0), row.iMark1, row.iMark2);
        }
    }
}

void CInkTankView::SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS&) {
    if (m_hWnd == 0) return;
    m_iStatusNo = pStatus ? pStatus->GetStatusNo() : 0;
    StatusBuff buff{};
    // Clearing m_bHasInks makes IsItemPlaced drop the meters at Refresh and keeps the remain text
    // empty.
    if (!pStatus || !pStatus->GetStatusBuff(&buff) || buff.byInkCount != m_nInks) {
        ClearMeters();
        m_bHasInks = false;
        m_aLevel.fill(-1);
        Refresh();
        UpdateRemainText();
        return;
    }
    m_bHasInks = true;
    bool bIdsChanged = !m_bInkIdsKnown;
    for (int k = 0; k < m_nInks; ++k) bIdsChanged |= m_aInkId[static_cast<std::size_t>(k)] != buff.wInkId[k];
    if (bIdsChanged) {
        m_bInkIdsKnown = true;
        for (int k = 0; k < m_nInks; ++k) {
            m_aInkId[static_cast<std::size_t>(k)] = buff.wInkId[k];
            SendMeter(k, IMC_OWN_COLOUR, 0, 0, 0);
            SendMeter(k, g_InkTankTable[k].iSetCommand, 0, 0, -1);
            ui::set_window_text(Item(g_InkTankTable[k].iLabelId), GetCartridgeName(m_pModule, buff, k));
        }
    }
    // Comes after m_bHasInks is set, so the meters are placed before they get levels.
    Refresh();
    for (int k = 0; k < m_nInks; ++k) {
        // Example: a raw 254 is stored as 100 and gets no level command; a raw 120 is capped to
        // 100 and sent.
        const bool bInvalid = buff.Ink[k] >= kFirstInvalidLevel;
        const int iLevel = bInvalid ? 100 : std::min<int>(buff.Ink[k], 100);
        m_aLevel[static_cast<std::size_t>(k)] = iLevel;
        ui::enable_window(Item(g_InkTankTable[k].iCtrlId), true);
        if (!bInvalid) SendMeter(k, g_InkTankTable[k].iLevelCommand, iLevel, 0, 0);
    }
    // Errors go first, so a meter matched by both lists receives the warning command last.
    ApplyConditions(buff.dwInkBits, true);
    ApplyConditions(buff.dwWarnBits, false);
    UpdateRemainText();
}

void CInkTankView::ChangeTankKtagRemain(int iBlack, int iColour) {
    m_iKtagBlack = iBlack;
    m_iKtagColour = iColour;
    UpdateRemainText();
}

void CInkTankView::UpdateRemainText() {
    if (m_hWnd == 0) return;
    bool bDispMsg = m_bHasInks;
    // Example: levels 30 and 50 show the text; any level of 51 or more, including an invalid ink
    // stored as 100, hides it.
    for (int k = 0; k < m_nInks; ++k) bDispMsg &= m_aLevel[static_cast<std::size_t>(k)] < kRemainTextBelow;
    std::string strText;
    if (bDispMsg) {
        TraceScope scope("CInkTankView::ChangeTankKtagRemain");
        TraceWrite(scope, "iDispMsg == 1\n");
        strText = GetKtagRemainText(m_pModule, m_iKtagBlack, m_iKtagColour);
    }
    ui::set_window_text(Item(IDC_KTAGREMAIN_TEXT), strText);
}

}  // namespace vqr
