/*
 * Shows a table of the six cartridges' chip data: an icon from each ink code and, per cartridge,
 * production date, name, type and logo verdict. OnInitDialog clears the cells, shows the icons and
 * opens a command channel to the printer. Each WM_TWSENDREV reply fills one column and requests
 * the next slot, so slots are read strictly in order from 0 to 5. When the caller passes a logo
 * flag word, the logo row comes from those flags instead of the chip's logo text. The channel is
 * stopped on cancel, on close, after the modal loop and in the destructor.
 */
#include "alerts/ink_info/ink_info_dlg.h"

#include <charconv>
#include <optional>

#include "alerts/chip/ktag_check.h"
#include "alerts/chip/logo_check.h"
#include "foundation/trace/trace_log.h"
#include "link/tw_cmd_chnl.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/profile/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_ops.h"
#include "session/library_state.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr int IDC_INKINFO_ICON1 = 420;
// The first cell of each row; the row's six cells follow.
constexpr int g_InkInfoRowTable[INKINFO_ROWS] = {430, 440, 450, 460};
constexpr int ROW_DATE = 0;
constexpr int ROW_NAME = 1;
constexpr int ROW_TYPE = 2;
constexpr int ROW_LOGO = 3;

constexpr int IDS_INKINFO_ERROR = 30690;
constexpr int IDS_INKINFO_DATE = 30691;
constexpr int IDS_INKINFO_LOGO_OK = 30692;
constexpr int IDS_INKINFO_UNREADABLE = 30693;
constexpr int IDS_INKINFO_LOGO_FLAGGED = 30694;

constexpr int INKINFO_COMMAND_PERIOD = 500;
// A production year byte equal to this leaves the date cell blank.
constexpr std::uint8_t KTAG_NO_YEAR = 0xFF;

// Ink icon codes and their icons, first match wins.
struct INKICONROW {
    std::uint16_t wInkCode;  // 0 ends the table
    int iIconId;
};
// Several ink codes share one icon; a code not listed gives icon 0, which ShowIcons hides.
constexpr INKICONROW g_InkIconTable[] = {
    {1, 779},     {11, 779},     {4353, 779},  {4416, 779}, {0xB101, 779}, {3, 781},  {12802, 781}, {4, 782},
    {17156, 782}, {5, 785},      {21512, 785}, {6, 783},    {25104, 783},  {7, 784},  {29472, 784}, {9, 786},
    {10, 780},    {0xA140, 780}, {12, 787},    {13, 788},   {14, 789},     {15, 790}, {16, 791},    {0, 0},
};

// The "KTAG" key groups: the key's form and the first type string of its keys.
struct KTAGKEYROW {
    const char* pszKeyFormat;  // null ends the table
    int iTypeString;
};
// Keys in each group are numbered from 00, and key n takes type string iTypeString + n; for
// example, COLOR02 takes string 30802.
constexpr KTAGKEYROW g_KtagKeyTable[] = {
    {"BLACK%02d", 30780},
    {"COLOR%02d", 30800},
    {nullptr, 0},
};

// Accepts only a whole trimmed decimal number; blanks, trailing text or overflow give nullopt,
// which FindCartridge counts as no match.
std::optional<int> DecimalField(std::string_view strField) {
    const std::string_view sv = platform::trim(strField);
    int iValue = 0;
    const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), iValue);
    if (sv.empty() || ec != std::errc{} || pEnd != sv.data() + sv.size()) return std::nullopt;
    return iValue;
}

// `strFormat` with its integer conversions ("%d", "%02d", ...) filled from `aiValues` in order
// and "%%" as "%"; anything else is copied as it stands, so a resource text can never make the
// formatter read what was not passed.
std::string FormatNumbers(const std::string& strFormat, std::initializer_list<int> aiValues) {
    std::string strOut;
    auto itValue = aiValues.begin();
    for (std::size_t i = 0; i < strFormat.size(); ++i) {
        if (strFormat[i] != '%' || i + 1 >= strFormat.size()) {
            strOut += strFormat[i];
            continue;
        }
        if (strFormat[i + 1] == '%') {
            strOut += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < strFormat.size() && j - i <= 3 && strFormat[j] >= '0' && strFormat[j] <= '9') ++j;
        if (j < strFormat.size() && strFormat[j] == 'd' && itValue != aiValues.end()) {
            const std::string strSpec = strFormat.substr(i, j - i) + "d";
            strOut += platform::format(strSpec.c_str(), *itValue++);
            i = j;
        } else {
            strOut += strFormat[i];
        }
    }
    return strOut;
}

}  // namespace

int GetInkIconId(std::uint16_t wInkCode) {
    for (const INKICONROW* pRow = g_InkIconTable; pRow->wInkCode != 0; ++pRow) {
        if (pRow->wInkCode == wInkCode) return pRow->iIconId;
    }
    return 0;
}

CInkInfoDlg::CInkInfoDlg(Hwnd hOwner) : CDialogBase(IDD_INK_INFO_DIALOG, hOwner) {}

CInkInfoDlg::~CInkInfoDlg() { StopChannel(); }

int CInkInfoDlg::DoModal(const std::string& strPrinter, const std::string& strInfoFile,
                         const std::uint16_t (&awInkIcon)[KTAG_CARTRIDGES]) {
    // Without a flag word, the logo row is judged from each chip's logo text.
    return DoModal(strPrinter, strInfoFile, awInkIcon, INKINFO_NO_LOGO_FLAGS);
}

int CInkInfoDlg::DoModal(const std::string& strPrinter, const std::string& strInfoFile,
                         const std::uint16_t (&awInkIcon)[KTAG_CARTRIDGES], std::uint32_t dwLogoFlags) {
    TraceScope scope("CInkInfoDlg::DoModal");
    m_strPrinter = strPrinter;
    m_strInfoFile = strInfoFile;
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_awInkIcon[i] = awInkIcon[i];
    m_dwLogoFlags = dwLogoFlags;
    for (int& iFlag : m_aiLogoFlags) iFlag = 0;
    // Flags are worked out once, over all six cartridges, before the dialog opens.
    if (m_dwLogoFlags != INKINFO_NO_LOGO_FLAGS) CheckLOGOflagErr(m_dwLogoFlags, KTAG_ALL_CARTRIDGES, m_aiLogoFlags);
    const int iResult = static_cast<int>(CDialogBase::DoModal());
    StopChannel();
    return iResult;
}

// Can be called before the window exists; the stored codes are then shown when OnInitDialog runs.
void CInkInfoDlg::SetPrinterStatus(const StatusBuff& buff) {
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) m_awInkIcon[i] = buff.wInkId[i];
    if (m_hWnd != 0) ShowIcons();
}

LResult CInkInfoDlg::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        // Only the Cancel command ends the dialog, and the channel is stopped before EndDialog.
        if (ui::loword(wParam) != ui::IDCANCEL) return 0;
        StopChannel();
        EndDialog(ui::IDCANCEL);
        return 1;
    case ui::WM_CLOSE:
        StopChannel();
        EndDialog(ui::IDCANCEL);
        return 1;
    case WM_TWSENDREV:
        OnCommandResult(wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

std::string CInkInfoDlg::LoadString(int iId) const {
    // Strings come from the dialog's own module when it has one, else from GetResourceModule.
    return platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), iId);
}

void CInkInfoDlg::SetCell(int iRow, int iSlot, const std::string& strText) {
    // A cell's id is the row's first id plus the slot; for example, the type cell of slot 3 is 450
    // + 3 = 453.
    const Hwnd hCell = ui::get_dlg_item(m_hWnd, g_InkInfoRowTable[iRow] + iSlot);
    ui::set_window_text(hCell, strText);
    ui::show_window(hCell, ui::SW_SHOW);
}

void CInkInfoDlg::ShowIcons() {
    const platform::res::ResourceModule* pOverride = GetLibraryState().m_pResourceOverride.load();
    const platform::res::ResourceModule* pModule =
        pOverride != nullptr ? pOverride : (m_pModule != nullptr ? m_pModule : GetResourceModule());
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        const Hwnd hIcon = ui::get_dlg_item(m_hWnd, IDC_INKINFO_ICON1 + i);
        const int iIconId = GetInkIconId(m_awInkIcon[i]);
        std::optional<ui::Image> image;
        if (iIconId != 0 && pModule != nullptr) {
            if (const auto bytes = pModule->data(platform::res::ResourceType::Icon, iIconId))
                image = ui::Image::decode(*bytes);
        }
        if (image) ui::set_picture(hIcon, *image);
        // A slot with no icon id, no module, no icon data or undecodable data is hidden, not left
        // with an earlier picture.
        ui::show_window(hIcon, image ? ui::SW_SHOW : ui::SW_HIDE);
    }
}

void CInkInfoDlg::OnInitDialog() {
    TraceScope scope("CInkInfoDlg::OnInitDialog");
    for (int iRow = 0; iRow < INKINFO_ROWS; ++iRow) {
        for (int i = 0; i < KTAG_CARTRIDGES; ++i) SetCell(iRow, i, std::string());
    }
    ShowIcons();
    for (KTAGINFO& info : m_aKtagInfo) info = KTAGINFO{};
    // m_iSlot is the slot whose reply is awaited; reading starts at slot 0.
    m_iSlot = 0;
    // If the channel cannot be opened, every cell shows the error text.
    if (StartChannel()) return;
    const std::string strError = LoadString(IDS_INKINFO_ERROR);
    for (int iRow = 0; iRow < INKINFO_ROWS; ++iRow) {
        for (int i = 0; i < KTAG_CARTRIDGES; ++i) SetCell(iRow, i, strError);
    }
}

bool CInkInfoDlg::StartChannel() {
    const std::u16string strName = platform::utf8_to_utf16(m_strPrinter);
    m_pCmdChannel = std::make_unique<CTwCmdChnl>(TW_NAME_PRINTER, strName.c_str(), 0);
    if (m_pCmdChannel->IsEnable() == 0 || !m_pCmdChannel->HasName() || !SelectChipChannel(*m_pCmdChannel) ||
        !OpenChipChannel(*m_pCmdChannel) ||
        m_pCmdChannel->StartBlockingThread(m_hWnd, INKINFO_COMMAND_PERIOD, nullptr, this) != 1) {
        // Any failed step releases the channel, and OnCommandResult ignores every reply while
        // m_pCmdChannel is null.
        m_pCmdChannel.reset();
        return false;
    }
    // Only the first slot is requested here; OnCommandResult requests each following one.
    m_pCmdChannel->RequestInkInfo(KTAG_CARTRIDGES, g_KtagCartridgeTable[m_iSlot].iReadParam);
    return true;
}

void CInkInfoDlg::OnCommandResult(WParam wParam, LParam lParam) {
    TraceScope scope("CInkInfoDlg::OnCommandResult");
    // Replies with another channel handle, with no channel, or after all six slots are ignored.
    if (!m_pCmdChannel || static_cast<int>(wParam) != m_pCmdChannel->GetHandle() || m_iSlot >= KTAG_CARTRIDGES) return;
    // A read result of 1 fills the column from the chip record, and anything else marks it failed;
    // either way the next slot is requested, so one bad cartridge does not stop the rest.
    if (ReadChipReply(scope, *m_pCmdChannel, static_cast<int>(lParam), m_aKtagInfo, m_iSlot) == 1) FillColumn(m_iSlot);
    else FillFailedColumn(m_iSlot);
    if (++m_iSlot < KTAG_CARTRIDGES)
        m_pCmdChannel->RequestInkInfo(KTAG_CARTRIDGES, g_KtagCartridgeTable[m_iSlot].iReadParam);
}

void CInkInfoDlg::FillFailedColumn(int iSlot) {
    const std::string strError = LoadString(IDS_INKINFO_ERROR);
    SetCell(ROW_DATE, iSlot, strError);
    SetCell(ROW_NAME, iSlot, LoadString(IDS_INKINFO_UNREADABLE));
    SetCell(ROW_TYPE, iSlot, strError);
    SetCell(ROW_LOGO, iSlot, strError);
}

// Walks BLACK00, BLACK01, and so on, then COLOR00 onward; each group stops at its first empty key.
// A value reads "IC1,IC2,name", and values without two commas are skipped. The first value whose
// two codes equal the chip's wIC1 and wIC2 gives the trimmed name and the type string. Example:
// BLACK03 = "12, 34 ,Black XL" matches codes 12 and 34, giving the name "Black XL" and type string
// 30783.
bool CInkInfoDlg::FindCartridge(const KTAGINFO& info, std::string& strName, std::string& strType) const {
    TraceScope scope("CInkInfoDlg::FindCartridge");
    for (const KTAGKEYROW* pRow = g_KtagKeyTable; pRow->pszKeyFormat != nullptr; ++pRow) {
        for (int n = 0;; ++n) {
            const std::string strKey = platform::format(pRow->pszKeyFormat, n);
            const std::string strValue = platform::profile::read_string(m_strInfoFile, "KTAG", strKey, "");
            if (strValue.empty()) break;
            TraceWrite(scope, "KeyName : %s\n", strKey.c_str());
            const std::size_t nFirst = strValue.find(',');
            const std::size_t nSecond = nFirst == std::string::npos ? nFirst : strValue.find(',', nFirst + 1);
            if (nSecond == std::string::npos) continue;
            const std::string strIC1 = strValue.substr(0, nFirst);
            const std::string strIC2 = strValue.substr(nFirst + 1, nSecond - nFirst - 1);
            TraceWrite(scope, "IC1 : %s\n", strIC1.c_str());
            TraceWrite(scope, "IC2 : %s\n", strIC2.c_str());
            if (DecimalField(strIC1) != info.wIC1 || DecimalField(strIC2) != info.wIC2) continue;
            strName = std::string(platform::trim(std::string_view(strValue).substr(nSecond + 1)));
            strType = LoadString(pRow->iTypeString + n);
            TraceWrite(scope, "cartridge : %s\n", strName.c_str());
            return true;
        }
    }
    return false;
}

void CInkInfoDlg::FillColumn(int iSlot) {
    const KTAGINFO& info = m_aKtagInfo[iSlot];
    std::string strName;
    std::string strType;
    // When no key matches, the name and type cells stay blank.
    if (FindCartridge(info, strName, strType)) {
        SetCell(ROW_NAME, iSlot, strName);
        SetCell(ROW_TYPE, iSlot, strType);
    }
    if (info.byPDY != KTAG_NO_YEAR)
        SetCell(ROW_DATE, iSlot, FormatNumbers(LoadString(IDS_INKINFO_DATE), {info.byPDY % 100, info.byPDM % 100}));
    std::string strLogo;
    // Without a flag word, an accepted logo shows the OK text and any other logo shows its own
    // text. With a flag word the chip's text is never shown, only the OK or flagged text from
    // m_aiLogoFlags.
    if (m_dwLogoFlags == INKINFO_NO_LOGO_FLAGS)
        strLogo = IsAcceptedLogo(info.strLogo) ? LoadString(IDS_INKINFO_LOGO_OK) : info.strLogo;
    else strLogo = LoadString(m_aiLogoFlags[iSlot] == 1 ? IDS_INKINFO_LOGO_FLAGGED : IDS_INKINFO_LOGO_OK);
    SetCell(ROW_LOGO, iSlot, strLogo);
}

void CInkInfoDlg::StopChannel() {
    // Does nothing when no channel was made; the channel object itself stays until it is replaced
    // or destroyed.
    if (m_pCmdChannel) m_pCmdChannel->EndBlockingThread(1);
}

}  // namespace vqr
