/*
 * Shows the package pop-up of one ink and prints its picture. OnInitDialog first calls the
 * version's SelectInkInfo, which reads the ink's "Color" value under the per-ink key and picks a
 * bitmap id (and, in version 2, a cartridge text from the module's ink table). It then sets the
 * captions from module strings and shows the picture. DialogProc sends the buttons to OnClose,
 * OnPrintImage and OnOpenUrl. m_wBitmapId and m_strCartridge, set in SelectInkInfo, are what
 * printing and the shop address use later; printing asks CConfirm, renders the picture into a
 * one-page PDF and hands it to the spooler.
 */
#include "status_window/package_popup/main_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/text.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/pdf_page.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "status/resource_text.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr int IDS_PKG_TITLE = 31131;
constexpr int IDS_PKG_PRINT = 31132;
constexpr int IDS_PKG_CLOSE = 31133;
constexpr int IDS_PKG_NO_MORE = 31134;
constexpr int IDS_CONFIRM_TEXT = 31135;
constexpr int IDS_CONFIRM_CANCEL = 31136;
constexpr int IDS_CONFIRM_PRINT = 31137;
constexpr int IDS_PKG_SHOP = 31138;

// A record whose ink number is this value ends the ink table before its bytes run out.
constexpr std::uint16_t INK_TABLE_END = 0xFFFF;
// Three little-endian 16-bit words: ink number, bitmap id, string id.
constexpr std::size_t INK_TABLE_RECORD = 6;
constexpr std::size_t DOCUMENT_NAME_MAX = 128;
// The picture control's device context, as the pictures were drawn for it.
constexpr int SCREEN_DPI = 96;
// The card the picture is centred in.
constexpr double CARD_WIDTH_MM = 80.0;
constexpr double CARD_HEIGHT_MM = 100.0;
constexpr double MM_PER_INCH = 25.4;

// Little-endian: the bytes 0x34 then 0x12 give 0x1234. Callers keep n + 1 inside the span.
std::uint16_t Word(std::span<const std::uint8_t> aby, std::size_t n) {
    return static_cast<std::uint16_t>(aby[n] | aby[n + 1] << 8);
}

// The texts each button gets, in order; a missing one ends the window.
struct BUTTONTEXTROW {
    int iCtrlId;  // 0: the window's title
    int iString;
    bool bShopOnly;
};
// The shop row is skipped where the version has no shop button, so version 1 needs no shop string.
constexpr BUTTONTEXTROW g_PackageTextTable[] = {
    {0, IDS_PKG_TITLE, false},
    {IDC_PKG_PRINT, IDS_PKG_PRINT, false},
    {IDC_PKG_CLOSE, IDS_PKG_CLOSE, false},
    {IDC_PKG_NO_MORE, IDS_PKG_NO_MORE, false},
    {IDC_PKG_SHOP, IDS_PKG_SHOP, true},
};

}  // namespace

// Matched with letter case counting, so "bk" is unknown. "BL" and "OR" carry the same values; the
// closing null row has the same picture as "BK" and ink number 0.
const PACKAGECOLORROW g_PackageColorTable[] = {
    {"BK", 31200, 0},   {"C", 31201, 1},     {"M", 31202, 2},    {"Y", 31203, 3},   {"LC", 31204, 4},
    {"LM", 31205, 5},   {"DY", 31206, 6},    {"GR", 31207, 7},   {"PH", 31208, 8},  {"MB", 31209, 9},
    {"RD", 31210, 10},  {"BL", 31221, 11},   {"CLR", 31222, 12}, {"CL", 31199, 99}, {"OR", 31221, 11},
    {"LGY", 31223, 13}, {nullptr, 31200, 0},
};

const PACKAGECOLORROW& FindPackageColor(std::string_view strColor) {
    const PACKAGECOLORROW* pRow = g_PackageColorTable;
    while (pRow->pszColor != nullptr && strColor != pRow->pszColor) ++pRow;
    return *pRow;
}

std::optional<INKTABLEROW> SelectInkTableRow(std::span<const std::uint8_t> abyTable, int iInkNumber, int* piIndex) {
    std::optional<INKTABLEROW> first;
    // Stops at the end marker or when fewer than six bytes remain, so a trailing partial record is
    // ignored. Example: records for inks 3 and 7, then 0xFFFF. Asking for 7 gives that record with
    // index 1; asking for 5 gives ink 3's record with index 0. A table that is empty or starts
    // with the marker gives nullopt and leaves *piIndex untouched.
    for (std::size_t n = 0, i = 0; n + INK_TABLE_RECORD <= abyTable.size(); n += INK_TABLE_RECORD, ++i) {
        const INKTABLEROW row{Word(abyTable, n), Word(abyTable, n + 2), Word(abyTable, n + 4)};
        if (row.wInkNo == INK_TABLE_END) break;
        if (!first) {
            first = row;
            if (piIndex != nullptr) *piIndex = 0;
        }
        if (row.wInkNo == iInkNumber) {
            if (piIndex != nullptr) *piIndex = static_cast<int>(i);
            return row;
        }
    }
    return first;
}

// Example: a 200 x 300 picture at 96 screen and 360 printer dots per inch scales by 3.75 to 750 x
// 1125 dots. The card is about 1133.9 x 1417.3 dots (about 14.17 per mm), so x = 191 and y = 146
// after truncation, giving {191, 146, 941, 1271}. A picture larger than the card starts at 0.
ui::Rect PlacePackagePicture(int iWidth, int iHeight, int iScreenDpi, int iPrinterDpi) {
    const double dScaleX = static_cast<double>(iPrinterDpi) / iScreenDpi;
    const double dScaleY = dScaleX;
    const double dDotsPerMm = iPrinterDpi / MM_PER_INCH;
    const int cx = static_cast<int>(iWidth * dScaleX);
    const int cy = static_cast<int>(iHeight * dScaleY);
    const int x = std::max(0, static_cast<int>((CARD_WIDTH_MM * dDotsPerMm - iWidth * dScaleX) / 2));
    const int y = std::max(0, static_cast<int>((CARD_HEIGHT_MM * dDotsPerMm - iHeight * dScaleY) / 2));
    return ui::Rect{x, y, x + cx, y + cy};
}

CMainFrameBase::CMainFrameBase(int iTemplateId, const platform::res::ResourceModule* pModule,
                               const platform::res::ResourceModule* pBitmaps, PACKAGEPOPUP popup)
    : CLoopDialogBase(iTemplateId, 0, pModule), m_Popup(std::move(popup)), m_pBitmaps(pBitmaps) {}

std::string CMainFrameBase::LoadString(int iId) const { return platform::res::module_string(m_pModule, iId); }

std::string CMainFrameBase::InkKeyPath() const {
    return m_Popup.strUserKey + "\\IC_JP\\PopupInk" + m_Popup.strInkNumber;
}

LResult CMainFrameBase::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        switch (ui::loword(wParam)) {
        // Enter and Escape go through OnClose like the close button and WM_CLOSE, so the check box
        // is saved however the window closes.
        case ui::IDOK:
        case ui::IDCANCEL:
        case IDC_PKG_CLOSE:
            OnClose();
            return 1;
        case IDC_PKG_PRINT:
            OnPrintImage();
            return 1;
        case IDC_PKG_SHOP:
            // Version 1 ignores a shop command even if its template has such a control.
            if (HasShopButton()) OnOpenUrl();
            return 1;
        default:
            return 0;
        }
    case ui::WM_CLOSE:
        OnClose();
        return 1;
    default:
        return 0;
    }
}

bool CMainFrame::SelectInkInfo() {
    TraceScope scope("CMainFrame::SelectInkInfo");
    TraceWrite(scope, "CMainFrame::SelectInkInfo() : start");
    const RegistryKey cKey(HKEY_CURRENT_USER, InkKeyPath(), false, KEY_READ);
    // A missing per-ink key ends the window; a missing "Color" value counts as "BK".
    if (!cKey.isOpen()) return false;
    const std::string strColor = cKey.readString("Color", "BK");
    const PACKAGECOLORROW& row = FindPackageColor(strColor);
    if (row.pszColor == nullptr) TraceWrite(scope, "Color Type = unknown\n");
    // Only the picture is chosen here; m_strCartridge stays empty in version 1.
    m_wBitmapId = static_cast<std::uint16_t>(row.iBitmapId);
    return true;
}

bool CMainFrame2::SelectInkInfo() {
    TraceScope scope("CMainFrame2::SelectInkInfo");
    TraceWrite(scope, "CMainFrame2::SelectInkInfo() : start");
    const RegistryKey cKey(HKEY_CURRENT_USER, InkKeyPath(), false, KEY_READ);
    if (!cKey.isOpen()) return false;
    const PACKAGECOLORROW& color = FindPackageColor(cKey.readString("Color", "BK"));
    if (color.pszColor == nullptr) TraceWrite(scope, "Color Type = unknown\n");
    TraceWrite(scope, "iInkCartridge = %d\n", color.iInkNumber);
    // The ink table is read from the string module, not the bitmap module. Example: "Color" = "M"
    // gives ink number 2; the record for ink 2, or else the first record, supplies picture and
    // cartridge text.
    const std::optional<std::string_view> table =
        m_pModule != nullptr ? m_pModule->data(platform::res::ResourceType::RcData, IDR_PACKAGE_INK_TABLE)
                             : std::nullopt;
    TraceWrite(scope, "hInkTblRsrc = %d\n", table ? 1 : 0);
    if (!table) {
        TraceWrite(scope, "FindResource : failed\n");
        return false;
    }
    const std::span<const std::uint8_t> abyTable(reinterpret_cast<const std::uint8_t*>(table->data()), table->size());
    int iIndex = 0;
    const std::optional<INKTABLEROW> row = SelectInkTableRow(abyTable, color.iInkNumber, &iIndex);
    // nullopt here means the table has no records.
    if (!row) {
        TraceWrite(scope, "LockResource : failed\n");
        return false;
    }
    // A fallback record is used just like a match; only the trace tells them apart.
    TraceWrite(scope, row->wInkNo == color.iInkNumber ? "Target info found !!\n" : "Target info not found !!\n");
    TraceWrite(scope, "Selected Table No = %d\n", iIndex);
    TraceWrite(scope, "  wInkNo = %d\n", row->wInkNo);
    TraceWrite(scope, "  wBmpId = %d\n", row->wBmpId);
    TraceWrite(scope, "  wStrId = %d\n", row->wStrId);
    m_wBitmapId = row->wBmpId;
    m_strCartridge = LoadString(row->wStrId);
    return true;
}

void CMainFrameBase::OnInitDialog() {
    TraceScope scope(Name());
    TraceWrite(scope, "%s::OnInitDialog() : start", Name());
    // Runs before any caption is set, so a missing ink key or ink table closes the window with
    // IDCANCEL before it is filled.
    if (!SelectInkInfo()) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    for (const BUTTONTEXTROW& row : g_PackageTextTable) {
        if (row.bShopOnly && !HasShopButton()) continue;
        const std::string strText = LoadString(row.iString);
        if (strText.empty()) {
            EndDialog(ui::IDCANCEL);
            return;
        }
        ui::set_window_text(row.iCtrlId == 0 ? m_hWnd : ui::get_dlg_item(m_hWnd, row.iCtrlId), strText);
    }
    // "End" in any letter case disables printing; any other state leaves it enabled.
    if (platform::equals_nocase(m_Popup.strState, "End"))
        ui::enable_window(ui::get_dlg_item(m_hWnd, IDC_PKG_PRINT), false);
    // The platform draws pictures itself: the package's picture goes into the picture control.
    if (m_pBitmaps != nullptr && m_wBitmapId != 0) {
        // A missing or undecodable picture leaves the picture control as the template has it.
        if (const auto bytes = m_pBitmaps->data(platform::res::ResourceType::Bitmap, m_wBitmapId)) {
            if (const auto image = ui::Image::decode(*bytes))
                ui::set_picture(ui::get_dlg_item(m_hWnd, IDC_PKG_PICTURE), *image);
        }
    }
}

void CMainFrameBase::OnClose() {
    // A checked box writes IsPopup = 1 and creates the per-ink key if needed; the window ends with
    // IDOK either way.
    if (ui::is_dlg_button_checked(m_hWnd, IDC_PKG_NO_MORE) == ui::BST_CHECKED)
        RegistryKey(HKEY_CURRENT_USER, InkKeyPath(), true).writeDword("IsPopup", 1);
    EndDialog(ui::IDOK);
}

void CMainFrameBase::EnableButtons(bool bEnable) {
    // Disabled while the confirmation is open, so no second print or close starts from this
    // window.
    for (const int iCtrlId : {IDC_PKG_PRINT, IDC_PKG_CLOSE, IDC_PKG_SHOP}) {
        if (iCtrlId == IDC_PKG_SHOP && !HasShopButton()) continue;
        ui::enable_window(ui::get_dlg_item(m_hWnd, iCtrlId), bEnable);
    }
}

void CMainFrameBase::OnPrintImage() {
    TraceScope scope(Name());
    TraceWrite(scope, "%s::OnPrintImage() : start", Name());
    EnableButtons(false);
    // The print's result is not shown; the buttons come back whether it succeeded or not.
    if (CConfirm(m_hWnd, m_pModule).DoModal() == ui::IDOK) OnPrintImageType1_2();
    EnableButtons(true);
}

void CMainFrameBase::OnOpenUrl() {
    TraceScope scope("CMainFrame2::OnOpenUrl");
    TraceWrite(scope, "CMainFrame2::OnOpenUrl() : start");
    // The format's arguments are model ID, cartridge text and site number, in that order.
    const std::string strUrl =
        FormatResourceText(m_Popup.strUrlFormat, {m_Popup.strModelID, m_strCartridge, m_Popup.strSiteNo});
    TraceWrite(scope, "URL = %s\n", strUrl.c_str());
    if (!ui::shell_open(strUrl, {})) TraceWrite(scope, "Open failed : Error = %d\n", 0);
}

bool CMainFrameBase::OnPrintImageType1_2() {
    TraceScope scope("CMainFrameBase::OnPrintImageType1_2");
    TraceWrite(scope, "CMainFrameBase::OnPrintImageType1_2() : start");
    TraceWrite(scope, "lpDriverName = %s\n", m_Popup.strDriver.c_str());
    TraceWrite(scope, "lpPrinterName = %s\n", m_Popup.strPrinter.c_str());
    TraceWrite(scope, "lpPortName = %s\n", m_Popup.strPort.c_str());
    TraceWrite(scope, "Target Bitmap ID = %d\n", m_wBitmapId);
    // Needs the bitmap module and a chosen picture; each missing part is traced and gives false.
    if (m_pBitmaps == nullptr) {
        TraceWrite(scope, "error : hInst == NULL\n");
        return false;
    }
    if (m_wBitmapId == 0) {
        TraceWrite(scope, "error : BMP ID == 0\n");
        return false;
    }
    const std::shared_ptr<platform::spool::Spooler> spooler = platform::spool::spooler();
    platform::spool::PrinterHandle printer;
    // The opened handle serves only as a check that the spooler knows the printer.
    if (spooler == nullptr || spooler->open_printer(m_Popup.strPrinter, printer) != platform::spool::ERROR_SUCCESS) {
        TraceWrite(scope, "Failed to get DEVMODE\n");
        return false;
    }
    const auto bytes = m_pBitmaps->data(platform::res::ResourceType::Bitmap, m_wBitmapId);
    const std::optional<ui::Image> image = bytes ? ui::Image::decode(*bytes) : std::nullopt;
    if (!image) {
        TraceWrite(scope, "error : no bitmap %d\n", m_wBitmapId);
        return false;
    }
    // The printer's page as its device context has it: the spooler keeps no device mode of its
    // own, so the driver's defaults stand (A4, 360 dots per inch).
    const ui::PageSetup page;
    const ui::Rect rcTarget = PlacePackagePicture(image->width(), image->height(), SCREEN_DPI, page.dpi);
    const std::optional<std::string> strPdf = ui::image_pdf(*image, page, rcTarget);
    if (!strPdf) {
        TraceWrite(scope, "::CreateDC failed\n");
        return false;
    }
    platform::spool::JobInfo job;
    // The job is named after the window's title, cut to DOCUMENT_NAME_MAX UTF-16 units.
    job.document = TruncateUtf16(ui::get_window_text(m_hWnd), DOCUMENT_NAME_MAX);
    job.dataType = "PDF";
    job.totalPages = 1;
    std::uint32_t dwJobId = 0;
    const long lResult = spooler->print_document(m_Popup.strPrinter, job, *strPdf, &dwJobId);
    TraceWrite(scope, "StartDoc : ret = %d, lasterror = %ld\n", static_cast<int>(dwJobId), lResult);
    TraceWrite(scope, "EndDoc : ret = %d, lasterror = %ld\n", lResult == 0 ? 1 : 0, lResult);
    // True only on ERROR_SUCCESS; the job id is traced but not kept.
    return lResult == platform::spool::ERROR_SUCCESS;
}

LResult CConfirm::DoModal() {
    TraceScope scope("CConfirm::DoModal");
    const LResult nRet = CDialogBase::DoModal();
    TraceWrite(scope, "nRet = %d\n", static_cast<int>(nRet));
    // Any result other than IDOK becomes IDCANCEL, including a dialog that fails to open, so
    // callers see only the two values.
    return nRet == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
}

LResult CConfirm::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        switch (ui::loword(wParam)) {
        // Enter and the print button both mean print; Escape and the cancel button mean not.
        case IDC_CONFIRM_PRINT:
        case ui::IDOK:
            EndDialog(ui::IDOK);
            return 1;
        case IDC_CONFIRM_CANCEL:
        case ui::IDCANCEL:
            EndDialog(ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void CConfirm::OnInitDialog() {
    TraceScope scope("CConfirm::OnInitDialog");
    // Each text, and the line of the missing one in the trace.
    struct CONFIRMTEXTROW {
        int iCtrlId;
        int iString;
        int iLine;
    };
    static constexpr CONFIRMTEXTROW s_aTexts[] = {
        {0, IDS_PKG_TITLE, 97},
        {IDC_CONFIRM_TEXT, IDS_CONFIRM_TEXT, 110},
        {IDC_CONFIRM_CANCEL, IDS_CONFIRM_CANCEL, 123},
        {IDC_CONFIRM_PRINT, IDS_CONFIRM_PRINT, 135},
    };
    // Title first, then the message and both buttons. An empty string traces the row's iLine and
    // closes with IDCANCEL, which OnPrintImage treats as not printing.
    for (const CONFIRMTEXTROW& row : s_aTexts) {
        const std::string strText = platform::res::module_string(m_pModule, row.iString);
        if (strText.empty()) {
            TraceWrite(scope, "line = %d\n", row.iLine);
            EndDialog(ui::IDCANCEL);
            return;
        }
        ui::set_window_text(row.iCtrlId == 0 ? m_hWnd : ui::get_dlg_item(m_hWnd, row.iCtrlId), strText);
    }
    // The window is shown explicitly once every text is in place.
    ui::show_window(m_hWnd, ui::SW_SHOWNORMAL);
    TraceWrite(scope, "Exit OnInitDialog\n");
}

}  // namespace vqr
