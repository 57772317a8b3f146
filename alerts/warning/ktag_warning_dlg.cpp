/*
 * Builds and runs the cartridge warnings from one table. Each row names a template, the string ids
 * for its texts, style strings and icon, and whether it has a link. ShowKtagWarning picks the row
 * for a region kind and falls back to the 132 row. While a warning is open it holds the meter's
 * notice window, so a status or wait notice ends it with KTAG_WARNING_NOTICE; EndDialog restores
 * the saved window. Initialisation runs in order: texts, then help path and link, then styling,
 * then visibility; OnPaint draws the icon at the rectangle set during styling.
 */
#include "alerts/warning/ktag_warning_dlg.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "alerts/ink_info/prn_ink_info.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/progress_messages.h"
#include "progress/progress_meter.h"
#include "session/library_state.h"

namespace vqr {

namespace ui = platform::ui;

// Rows are looked up by template id in RowOf and by region kind in ShowKtagWarning, and the
// null-class row must stay last. Style item j of group k sits at iStyleBase + 10*(k-1) + j. For
// example, the colour (item 3) of group 2 in row 133 is 33300 + 10 + 3 = 33313.
const KTAGWARNINGROW g_KtagWarningTable[] = {
    {"CKtagFY06WrDlg", 132, 0, 33000, {33002, 33003, 33004, 0}, 5, 33100, 33010, 33011, 33013, 33014, 10, 10, false},
    {"CKtagFY06WrDlg2", 133, 1, 33200, {33202, 33203, 33204, 0}, 5, 33300, 33210, 33211, 33212, 33213, 20, 10, false},
    {"CKtagFY06WrDlg3",
     134,
     2,
     33400,
     {33402, 33403, 33404, 33405},
     6,
     33500,
     33410,
     33411,
     33412,
     33413,
     20,
     10,
     false},
    {"CKtagFY06WrDlg4",
     135,
     3,
     33600,
     {33602, 33603, 33604, 33605},
     6,
     33700,
     33610,
     33611,
     33612,
     33613,
     20,
     10,
     true},
    {nullptr, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0, false},
};

namespace {

constexpr int IDC_KTAG_OK = 32102;
constexpr int IDC_KTAG_HELP = 32103;
constexpr int IDC_KTAG_HOWTOBUY = 32104;
constexpr int IDC_KTAG_MAIN_TEXT = 32110;
constexpr int IDC_KTAG_HIDDEN_TEXT = 32111;
constexpr int IDC_KTAG_TEXT1 = 32112;
constexpr int IDC_KTAG_ROW1 = 32900;
constexpr int IDS_KTAG_TITLE = 32122;
constexpr int IDI_KTAG_DEFAULT = 32124;
constexpr int IDI_KTAG_WARNING = 32125;
constexpr int IDS_KTAG_LINK = 33012;

// A hexadecimal or decimal style value; nullopt for a missing, empty or unreadable string.
std::optional<std::uint32_t> StyleNumber(const std::string& strText, int iBase) {
    const std::string_view sv = platform::trim(strText);
    std::uint32_t dwValue = 0;
    const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), dwValue, iBase);
    // The whole trimmed text must parse. In base 16, " 1A " gives 0x1A. "1A x" and "0x1A" fail
    // because parsing stops early, and "100000000" fails because it overflows; each gives nullopt.
    if (sv.empty() || ec != std::errc{} || pEnd != sv.data() + sv.size()) return std::nullopt;
    return dwValue;
}

const KTAGWARNINGROW& RowOf(int iTemplateId) {
    const KTAGWARNINGROW* pRow = g_KtagWarningTable;
    while (pRow[1].pszClass != nullptr && pRow->iTemplateId != iTemplateId) ++pRow;
    return *pRow;
}

}  // namespace

// The row is kept by reference, so it must outlive the dialog; the rows of g_KtagWarningTable do.
CKtagWarningDlg::CKtagWarningDlg(const KTAGWARNINGROW& row) : CDialogBase(row.iTemplateId, 0), m_Row(row) {}

CKtagFY06WrDlg::CKtagFY06WrDlg() : CKtagWarningDlg(RowOf(132)) {}
CKtagFY06WrDlg2::CKtagFY06WrDlg2() : CKtagWarningDlg(RowOf(133)) {}
CKtagFY06WrDlg3::CKtagFY06WrDlg3() : CKtagWarningDlg(RowOf(134)) {}
CKtagFY06WrDlg4::CKtagFY06WrDlg4() : CKtagWarningDlg(RowOf(135)) {}

int CKtagWarningDlg::DoModal(const int (&aiFlags)[KTAG_CARTRIDGES], CProgressMeter* pMeter, int iRegionParam) {
    // The flags, meter and region parameter are stored before the base DoModal runs, because
    // OnInitDialog and MakeMsgString read them while the dialog opens.
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_aiFlags[i] = aiFlags[i];
    m_pMeter = pMeter;
    m_iRegionParam = iRegionParam;
    return static_cast<int>(CDialogBase::DoModal());
}

std::string CKtagWarningDlg::LoadString(int iId) const {
    return platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), iId);
}

std::string CKtagWarningDlg::StyleString(int iGroup, int iItem) const {
    return LoadString(m_Row.iStyleBase + 10 * (iGroup - 1) + iItem);
}

// Returns 1 for the messages handled here and 0 for the rest. The two meter notices reach this
// dialog only because OnInitDialog made it the notice window.
LResult CKtagWarningDlg::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_PAINT:
        OnPaint(reinterpret_cast<ui::Painter*>(wParam));
        return 1;
    case ui::WM_COMMAND:
        OnCommand(ui::loword(wParam));
        return 1;
    case ui::WM_CLOSE: {
        TraceScope scope(m_Row.pszClass);
        TraceWrite(scope, "%s::OnClose\n", m_Row.pszClass);
        EndDialog(KTAG_WARNING_CANCEL);
        return 1;
    }
    case WM_PROGRESSIF_STATUS:
    case WM_PROGRESSIF_WAIT: {
        TraceScope scope(m_Row.pszClass);
        TraceWrite(scope, "%s::OnProgressNotice\n", m_Row.pszClass);
        EndDialog(KTAG_WARNING_NOTICE);
        return 1;
    }
    default:
        return 0;
    }
}

void CKtagWarningDlg::OnInitDialog() {
    TraceScope scope(m_Row.pszClass);
    TraceWrite(scope, "%s::OnInitDialog\n", m_Row.pszClass);
    // Without a meter, no notice window is taken and the wait-reason check is skipped.
    if (m_pMeter != nullptr) {
        // The current notice window is saved before it is replaced, so EndDialog can put it back.
        m_pMeter->GetParameter(CProgressMeter::PM_PARAM_NOTICEWND, &m_dwSavedNoticeWnd);
        m_pMeter->SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_hWnd);
        std::uint32_t dwReason = 0;
        // A zero result ends the dialog before any text is built; the early return skips all of
        // the set-up below.
        if (m_pMeter->GetWaitReason(&dwReason) == 0) {
            EndDialog(KTAG_WARNING_NOTICE);
            return;
        }
    }
    ui::set_window_text(m_hWnd, LoadString(IDS_KTAG_TITLE));
    MakeMsgString();
    const std::string strHelpName = LoadString(m_Row.iHelpFile);
    // Only region parameter 1 gets a help path, and only when the row's help string is not empty.
    if (m_iRegionParam == 1 && !strHelpName.empty()) {
        const CBaseInfo info = GetLibraryState().CopyBaseInfo();
        DatReader reader;
        // The install folder is read from the printer's driver key. With no install path the bare
        // name is used. A name holding a slash or backslash, or equal to "..", leaves
        // m_strHelpPath empty, which hides the help button.
        const std::string strInstall = reader.GetPrivateRegString(DatSource::Printer(info.GetPrinterName()),
                                                                  DriverKeyPath(info.GetDriverName()), "InstallPath");
        // Help names are plain file names inside the install folder.
        if (strHelpName.find_first_of("/\\") == std::string::npos && strHelpName != "..")
            m_strHelpPath = strInstall.empty() ? strHelpName : strInstall + "/" + strHelpName;
        TraceWrite(scope, "HelpFileName = %s\n", m_strHelpPath.c_str());
    }
    // Only rows with bLink load the link; an empty link later keeps the how-to-buy button hidden.
    if (m_Row.bLink) m_strLink = LoadString(IDS_KTAG_LINK);
    SetControlAttributes();
    ShowControls();
    // When the window cannot take the foreground, setting topmost on and then off raises it above
    // other windows without leaving it topmost.
    if (!ui::set_foreground_window(m_hWnd)) {
        ui::set_topmost(m_hWnd, true);
        ui::set_topmost(m_hWnd, false);
    }
}

void CKtagWarningDlg::MakeMsgString() {
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    int iRow = 0;
    // Rows are cleared first, so the unused ones show as empty text.
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_astrRows[i].clear();
    CPrnInkInfo cInkInfo(pModule);
    const std::string strPrinter = GetLibraryState().CopyBaseInfo().GetPrinterName();
    // Rows fill from the top: only cartridges flagged 1 add a row, and an empty name is skipped.
    // For example, a flag set only at index 1 puts that name in row 0.
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        if (m_aiFlags[i] != 1) continue;
        const CARTRIDGENAMEROW& row = g_CartridgeNameTable[i];
        // Without the driver's type text the name string alone names the cartridge.
        std::string strName;
        if (!cInkInfo.GetCardridgeTypeNum(strPrinter, row.iNameString, row.iType, strName))
            strName = cInkInfo.GetCardridgeTypeName(row.iNameString);
        if (!strName.empty()) m_astrRows[iRow++] = std::move(strName);
    }
    m_strMainText = LoadString(m_Row.iMainText);
    // A lower text id of 0 gives an empty string; rows 132 and 133 have three lower texts and the
    // others have four.
    for (int i = 0; i < KTAG_LOWER_TEXTS_MAX; ++i)
        m_astrLower[i] = m_Row.aiLowerText[i] != 0 ? LoadString(m_Row.aiLowerText[i]) : std::string();
}

void CKtagWarningDlg::ApplyStyleGroup(int iGroup, CStyledText& text) {
    TraceScope scope(m_Row.pszClass);
    // Item 3 is a hex colour, item 0 a decimal size, item 2 a face name and item 1 a decimal
    // weight. An unreadable or empty item leaves that setting unchanged, and ApplyFont then
    // applies whatever is set.
    if (const auto dwColour = StyleNumber(StyleString(iGroup, 3), 16)) {
        TraceWrite(scope, "text%d color = %08x\n", iGroup, *dwColour);
        text.SetTextColor(ui::red_of(*dwColour), ui::green_of(*dwColour), ui::blue_of(*dwColour));
    }
    if (const auto dwSize = StyleNumber(StyleString(iGroup, 0), 10)) text.SetSize(static_cast<int>(*dwSize));
    const std::string strFace = StyleString(iGroup, 2);
    if (!strFace.empty()) text.SetFaceName(strFace);
    if (const auto dwWeight = StyleNumber(StyleString(iGroup, 1), 10)) {
        if (iGroup >= 4) TraceWrite(scope, "text%d weight = %d\n", iGroup, static_cast<int>(*dwWeight));
        text.SetWeight(static_cast<int>(*dwWeight));
    }
    text.ApplyFont();
}

void CKtagWarningDlg::SetControlAttributes() {
    TraceScope scope(m_Row.pszClass);
    // Controls are attached before any styling because the background loop and ApplyStyleGroup act
    // on these wrappers.
    m_MainText.Attach(ui::get_dlg_item(m_hWnd, IDC_KTAG_MAIN_TEXT));
    m_HiddenText.Attach(ui::get_dlg_item(m_hWnd, IDC_KTAG_HIDDEN_TEXT));
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_aRowText[i].Attach(ui::get_dlg_item(m_hWnd, IDC_KTAG_ROW1 + i));
    for (int i = 0; i < KTAG_LOWER_TEXTS_MAX; ++i)
        m_aLowerText[i].Attach(m_Row.aiLowerText[i] != 0 ? ui::get_dlg_item(m_hWnd, IDC_KTAG_TEXT1 + i) : 0);

    m_iIconX = m_Row.iDefaultIconX;
    m_iIconY = m_Row.iDefaultIconY;
    // X is packed in the high 16 bits and Y in the low 16 bits, in hex: "0014000A" gives X=20,
    // Y=10. An unreadable string keeps the row's defaults.
    if (const auto dwPos = StyleNumber(LoadString(m_Row.iIconPosition), 16)) {
        m_iIconX = static_cast<int>(*dwPos >> 16);
        m_iIconY = static_cast<int>(*dwPos & 0xFFFF);
    }
    TraceWrite(scope, "icon position = X=%d, y=%d\n", m_iIconX, m_iIconY);
    m_iIconWidth = m_iIconHeight = 32;
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    // The module's own warning icon is preferred. Otherwise the default icon is taken from the
    // override module when one is set, or else from the same module.
    if (pModule != nullptr && pModule->exists(platform::res::ResourceType::Icon, IDI_KTAG_WARNING)) {
        m_iIconId = IDI_KTAG_WARNING;
        m_pIconModule = pModule;
    } else {
        const platform::res::ResourceModule* pOverride = GetLibraryState().m_pResourceOverride.load();
        m_iIconId = IDI_KTAG_DEFAULT;
        m_pIconModule = pOverride != nullptr ? pOverride : pModule;
    }
    // Uses the same packing as the position: "00300030" gives 48 by 48, and anything unreadable
    // keeps 32 by 32.
    if (const auto dwSize = StyleNumber(LoadString(m_Row.iIconSize), 16)) {
        m_iIconWidth = static_cast<int>(*dwSize >> 16);
        m_iIconHeight = static_cast<int>(*dwSize & 0xFFFF);
    }
    TraceWrite(scope, "icon size = X=%d, y=%d\n", m_iIconWidth, m_iIconHeight);

    // Only a readable colour changes the dialog and every text wrapper, unattached ones included;
    // otherwise m_crBack keeps its default.
    if (const auto dwBack = StyleNumber(LoadString(m_Row.iBackground), 16)) {
        TraceWrite(scope, "dlg bg color = %08x\n", *dwBack);
        m_crBack = *dwBack;
        ui::set_background_color(m_hWnd, m_crBack);
        const auto setBack = [&](CStyledText& text) {
            text.SetBkColor(ui::red_of(m_crBack), ui::green_of(m_crBack), ui::blue_of(m_crBack));
        };
        setBack(m_MainText);
        for (CStyledText& text : m_aRowText) setBack(text);
        for (CStyledText& text : m_aLowerText) setBack(text);
    }
    // Group 1 styles the main text and group 2 every cartridge row. Groups 3 to iStyleGroups style
    // the lower texts in order, so rows with 5 groups style lower texts 0 to 2 and rows with 6
    // style 0 to 3.
    ApplyStyleGroup(1, m_MainText);
    for (CStyledText& text : m_aRowText) ApplyStyleGroup(2, text);
    for (int iGroup = 3; iGroup <= m_Row.iStyleGroups; ++iGroup) ApplyStyleGroup(iGroup, m_aLowerText[iGroup - 3]);
}

void CKtagWarningDlg::ShowControls() {
    // Runs after SetControlAttributes, since the texts are written to the windows attached there.
    const auto show = [this](int iId, bool bShow) {
        ui::show_window(ui::get_dlg_item(m_hWnd, iId), bShow ? ui::SW_SHOW : ui::SW_HIDE);
    };
    show(IDC_KTAG_OK, true);
    show(ui::IDCANCEL, true);
    ui::set_focus(ui::get_dlg_item(m_hWnd, IDC_KTAG_OK));
    std::error_code ec;
    // Shown only when the path names an existing regular file; through ec, a failed check counts
    // as absent instead of throwing.
    show(IDC_KTAG_HELP, !m_strHelpPath.empty() && std::filesystem::is_regular_file(m_strHelpPath, ec));
    if (m_Row.bLink) show(IDC_KTAG_HOWTOBUY, !m_strLink.empty());
    ui::set_window_text(m_MainText.GetSafeHwnd(), m_strMainText);
    show(IDC_KTAG_MAIN_TEXT, true);
    show(IDC_KTAG_HIDDEN_TEXT, false);
    // Every cartridge row is shown, and the empty ones carry empty text.
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        ui::set_window_text(m_aRowText[i].GetSafeHwnd(), m_astrRows[i]);
        show(IDC_KTAG_ROW1 + i, true);
    }
    // Stops at the first lower text id of 0, following the zero-ended list in the row.
    for (int i = 0; i < KTAG_LOWER_TEXTS_MAX && m_Row.aiLowerText[i] != 0; ++i) {
        ui::set_window_text(m_aLowerText[i].GetSafeHwnd(), m_astrLower[i]);
        show(IDC_KTAG_TEXT1 + i, true);
    }
}

ui::Rect CKtagWarningDlg::GetIconRect() const {
    return {m_iIconX, m_iIconY, m_iIconX + m_iIconWidth, m_iIconY + m_iIconHeight};
}

void CKtagWarningDlg::OnPaint(ui::Painter* pPainter) {
    // Nothing is drawn without a painter, an icon module or an icon id, or when the icon data is
    // missing or will not decode.
    if (pPainter == nullptr || m_pIconModule == nullptr || m_iIconId == 0) return;
    const auto bytes = m_pIconModule->data(platform::res::ResourceType::Icon, m_iIconId);
    if (!bytes) return;
    if (const auto image = ui::Image::decode(*bytes)) pPainter->image(GetIconRect(), *image);
}

void CKtagWarningDlg::OnCommand(int iId) {
    TraceScope scope(m_Row.pszClass);
    switch (iId) {
    case IDC_KTAG_OK:
        TraceWrite(scope, "%s::OnOK\n", m_Row.pszClass);
        EndDialog(KTAG_WARNING_OK);
        break;
    case ui::IDCANCEL:
        TraceWrite(scope, "%s::OnCancel\n", m_Row.pszClass);
        EndDialog(KTAG_WARNING_CANCEL);
        break;
    case IDC_KTAG_HELP: {
        TraceWrite(scope, "%s::OnHelp\n", m_Row.pszClass);
        // Help files are HTML pages; a ".chm" name opens the same way.
        const std::size_t nDot = m_strHelpPath.rfind('.');
        // The test only chooses the trace wording, and every path opens the same way. Only four
        // characters are compared, so "guide.CHM" and "guide.chmx" are both traced as HTML.
        const bool bChm = nDot != std::string::npos && platform::ascii_lower(m_strHelpPath.substr(nDot, 4)) == ".chm";
        TraceWrite(scope, "%s help : %s\n", bChm ? "HTML" : "Page", m_strHelpPath.c_str());
        ui::open_html_help(m_strHelpPath, std::nullopt);
        break;
    }
    case IDC_KTAG_HOWTOBUY:
        // Rows without a link ignore the command even if it arrives.
        if (!m_Row.bLink) break;
        TraceWrite(scope, "%s::OnHowToBuy\n", m_Row.pszClass);
        ui::shell_open(m_strLink, "");
        break;
    default:
        break;
    }
}

bool CKtagWarningDlg::EndDialog(LResult nResult) {
    // The saved notice window goes back before the base ends the dialog. m_pMeter is cleared, so
    // only the first EndDialog restores it.
    if (m_pMeter != nullptr) m_pMeter->SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_dwSavedNoticeWnd);
    m_pMeter = nullptr;
    return CDialogBase::EndDialog(nResult);
}

// Region kind 0 never matches a row, so its row is reached only when iRet stays -1. A matching row
// whose template the module lacks, or a null module, stops the search. For example, kind 2 runs
// 134 when that template exists, kind 2 without it runs 132, and kind 7 runs 132. A chosen dialog
// that returns -1 also leads to 132.
int ShowKtagWarning(int iRegionKind, const int (&aiFlags)[KTAG_CARTRIDGES], CProgressMeter* pMeter, int iRegionParam) {
    TraceScope scope("ShowKtagWarning");
    int iRet = -1;
    const platform::res::ResourceModule* pModule = GetResourceModule();
    for (const KTAGWARNINGROW* pRow = g_KtagWarningTable; pRow->pszClass != nullptr; ++pRow) {
        if (pRow->iRegionKind == 0 || pRow->iRegionKind != iRegionKind) continue;
        if (pModule == nullptr || !pModule->exists(platform::res::ResourceType::Dialog, pRow->iTemplateId)) break;
        CKtagWarningDlg dlg(*pRow);
        iRet = dlg.DoModal(aiFlags, pMeter, iRegionParam);
        break;
    }
    if (iRet == -1) {
        CKtagFY06WrDlg dlg;
        iRet = dlg.DoModal(aiFlags, pMeter, iRegionParam);
    }
    TraceWrite(scope, "Warning result : iRet = %s\n",
               iRet == KTAG_WARNING_OK       ? "IDOK"
               : iRet == KTAG_WARNING_CANCEL ? "IDCANCEL"
                                             : "OtherID");
    return iRet;
}

}  // namespace vqr
