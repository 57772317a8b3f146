/*
 * Decides when to offer ink and starts the driver's ink-order program. The constructor reads the
 * program path, tank type and four borders once, and a missing tank type leaves every operation
 * inert. Per-printer state lives in the current-user key the caller names: a last amount per ink,
 * six order levels and a disable flag. Decide compares the smallest amount with the lowest stored
 * level and the borders. CheckInkOrder turns a chosen border into a command file through
 * CommandText and CallInkOrder, while ResetLevels, InitLevels and LowerLevels move the levels so
 * an offer is not repeated.
 */
#include "ink_order/ink_order.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "foundation/cmdline/option_file.h"
#include "foundation/cmdline/option_file_builder.h"
#include "foundation/config/dat_reader.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/buy_now_url.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"

namespace vqr {

// Each row pairs an ink code with its colour number and letter; the row with a null letter ends
// the table, so lookups never match its code.
const INKCOLORROW g_InkColorTable[] = {
    {5, 4, "Y"}, {1, 1, "BK"}, {6, 5, "LC"}, {7, 6, "LM"}, {4, 3, "M"}, {3, 2, "C"}, {0, 0, nullptr},
};

namespace {

// A last amount missing from the key reads as 100, so in Decide only a first reading above 100
// counts as a replaced cartridge.
constexpr std::uint32_t DEFAULT_LAST_AMOUNT = 100;
// NextLevelOf, ResetLevels and InitLevels cover six levels, while LowerLevels writes eight.
constexpr int ORDER_LEVELS = 6;
// Remind me later writes all eight levels.
constexpr int REMIND_LEVELS = 8;
// The codes of the first to the fourth border.
constexpr const char* s_apszNotifyCode[] = {"AUTO20", "AUTO10", "AUTO05", "AUTO00"};

// Names are 1-based: ink 0 is "InkOrderLast_1", level 5 is "InkOrderLevel_6".
std::string LastAmountName(int iInk) { return platform::format("InkOrderLast_%d", iInk + 1); }
std::string LevelName(int iLevel) { return platform::format("InkOrderLevel_%d", iLevel + 1); }

// "BorderLine": four decimal numbers separated by commas (blanks around them allowed).
std::optional<std::array<std::uint32_t, 4>> ParseBorderLine(std::string_view strText) {
    std::array<std::uint32_t, 4> adwBorder{};
    for (std::size_t i = 0; i < adwBorder.size(); ++i) {
        const std::size_t nComma = strText.find(',');
        // Enforces exactly four fields: a comma is required after each of the first three and
        // refused after the fourth, so "1,2,3" fails at the third field and "1,2,3,4,5" at the
        // fourth.
        if ((nComma == std::string_view::npos) != (i + 1 == adwBorder.size())) return std::nullopt;
        const std::string_view strNumber = platform::trim(strText.substr(0, nComma));
        const auto [pEnd, ec] = std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), adwBorder[i]);
        // After trimming, each field must be digits only: empty fields, signs, trailing text or
        // values beyond 32 bits reject the whole line.
        if (ec != std::errc{} || pEnd != strNumber.data() + strNumber.size() || strNumber.empty()) return std::nullopt;
        if (nComma != std::string_view::npos) strText.remove_prefix(nComma + 1);
    }
    // "20, 10,5 , 0" gives {20, 10, 5, 0}.
    return adwBorder;
}

// The printer's key opened for reading, or for writing when it exists (a missing key is never made).
RegistryKey PrinterKey(std::string_view strKey, bool bWrite) {
    // An empty key name yields a default-constructed key without opening anything.
    if (strKey.empty()) return {};
    return RegistryKey(HKEY_CURRENT_USER, strKey, false, bWrite ? KEY_ALL_ACCESS : KEY_READ);
}

std::uint32_t LastAmountOf(const RegistryKey& cKey, int iInk) {
    return cKey.readDword(LastAmountName(iInk), DEFAULT_LAST_AMOUNT);
}

std::uint32_t NextLevelOf(const RegistryKey& cKey) {
    std::uint32_t dwLevel = INK_ORDER_NO_LEVEL;
    // An absent level reads as INK_ORDER_NO_LEVEL, the largest 32-bit value, so it never lowers
    // the minimum; with all six absent the result is INK_ORDER_NO_LEVEL.
    for (int i = 0; i < ORDER_LEVELS; ++i) dwLevel = std::min(dwLevel, cKey.readDwordOrMinusOne(LevelName(i)));
    return dwLevel;
}

}  // namespace

namespace {

const INKCOLORROW* FindInkColor(std::uint16_t wInkCode) {
    for (const INKCOLORROW* pRow = g_InkColorTable; pRow->pszColor != nullptr; ++pRow) {
        if (pRow->wInkCode == wInkCode) return pRow;
    }
    return nullptr;
}

}  // namespace

int InkColorNumber(std::uint16_t wInkCode) {
    const INKCOLORROW* pRow = FindInkColor(wInkCode);
    return pRow != nullptr ? pRow->iColorNo : 0;
}

const char* InkColorName(std::uint16_t wInkCode) {
    const INKCOLORROW* pRow = FindInkColor(wInkCode);
    return pRow != nullptr ? pRow->pszColor : nullptr;
}

// Only the last component of each is used: key "A\\B\\Printer1" and program "C:\\bin\\order.exe"
// give "/P Printer1/M order.exe". The key splits only at backslashes, the program at either slash.
std::string InkOrderMutexName(std::string_view strUserKey, std::string_view strProgramPath) {
    const std::size_t nKey = strUserKey.find_last_of('\\');
    const std::size_t nProgram = strProgramPath.find_last_of("/\\");
    std::string strName = "/P ";
    strName.append(nKey == std::string_view::npos ? strUserKey : strUserKey.substr(nKey + 1));
    strName.append("/M ");
    strName.append(nProgram == std::string_view::npos ? strProgramPath : strProgramPath.substr(nProgram + 1));
    return strName;
}

CInkOrder::CInkOrder(const CBaseInfo& info)
    : m_strPrinter(info.GetPrinterName()),
      m_strDriver(info.GetDriverName()),
      m_strPort(info.GetPortName()),
      m_strModelId(info.GetModelID()) {
    TraceScope scope("CInkOrder::CInkOrder");
    // Without a printer or driver nothing is read, and the object stays unavailable with the
    // default borders.
    if (m_strPrinter.empty() || m_strDriver.empty()) return;
    DatReader cDatReader;
    const DatSource source = DatSource::Printer(m_strPrinter);
    m_strDepExe = cDatReader.GetPrivateRegString(source, DriverKeyPath(m_strDriver), "DepExe");
    m_strInkTankType = cDatReader.GetPrivateRegString(source, DriverKeyPath(m_strDriver) + "\\InkOrder", "InkTankType");
    // Availability rests on the tank type alone; an empty DepExe is turned away later, in
    // CallInkOrder.
    m_bAvailable = !m_strInkTankType.empty();
    const std::string strBorder =
        RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_strDriver), false, KEY_READ).readString("BorderLine");
    if (!strBorder.empty()) {
        // A value that does not read as four numbers leaves the default borders.
        if (const auto adwBorder = ParseBorderLine(strBorder)) m_adwBorder = *adwBorder;
    }
    TraceWrite(scope, "InkTankType = %s, BorderLine = %u, %u, %u, %u\n", m_strInkTankType.c_str(), m_adwBorder[0],
               m_adwBorder[1], m_adwBorder[2], m_adwBorder[3]);
}

bool CInkOrder::IsEnablePopup(std::string_view strKey) const {
    if (!m_bAvailable) return false;
    const std::uint32_t dwUser = PrinterKey(strKey, false).readDwordOrMinusOne("IoEnablePopup");
    // The user's value wins whenever present: 0, or anything other than 1, disables even when the
    // driver says 1. Only an absent value falls back to the driver, which defaults to off.
    if (dwUser != INK_ORDER_NO_LEVEL) return dwUser == 1;
    return RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_strDriver), false, KEY_READ).readDword("EnablePopup", 0) ==
           1;
}

void CInkOrder::SetEnablePopup(std::string_view strKey, bool bEnable) const {
    if (!m_bAvailable) return;
    PrinterKey(strKey, true).writeDword("IoEnablePopup", bEnable ? 1 : 0);
}

std::uint32_t CInkOrder::GetLastAmount(std::string_view strKey, int iInk) const {
    if (!m_bAvailable) return 0;
    return LastAmountOf(PrinterKey(strKey, false), iInk);
}

void CInkOrder::SetLastAmount(std::string_view strKey, int iInk, std::uint32_t dwAmount) const {
    if (!m_bAvailable) return;
    PrinterKey(strKey, true).writeDword(LastAmountName(iInk), dwAmount);
}

std::uint32_t CInkOrder::GetDisableState(std::string_view strKey) const {
    if (!m_bAvailable) return 0;
    return PrinterKey(strKey, false).readDword("InkOrderDisable", 0);
}

void CInkOrder::SetDisableState(std::string_view strKey, std::uint32_t dwValue) const {
    TraceScope scope("CInkOrder::SetDisableState");
    if (!m_bAvailable) return;
    TraceWrite(scope, "dwValue : %d\n", static_cast<int>(dwValue));
    PrinterKey(strKey, true).writeDword("InkOrderDisable", dwValue);
}

std::uint32_t CInkOrder::GetNextLevel(std::string_view strKey) const {
    if (!m_bAvailable) return 0;
    return NextLevelOf(PrinterKey(strKey, false));
}

void CInkOrder::ResetLevels(std::string_view strKey, std::uint32_t dwAmount) const {
    if (!m_bAvailable) return;
    const RegistryKey cKey = PrinterKey(strKey, true);
    // The bucket is computed once, so all six levels get the same value: amount 60 with borders
    // {20,10,5,0} arms every level at 20.
    const std::uint32_t dwBucket = GetBucket(dwAmount);
    for (int i = 0; i < ORDER_LEVELS; ++i) cKey.writeDword(LevelName(i), dwBucket);
}

void CInkOrder::InitLevels(std::string_view strKey) const {
    if (!m_bAvailable) return;
    const RegistryKey cKey = PrinterKey(strKey, true);
    for (int i = 0; i < ORDER_LEVELS; ++i) {
        // Existing levels are kept, so calling this again does not undo a Remind-me-later.
        if (cKey.readDwordOrMinusOne(LevelName(i)) == INK_ORDER_NO_LEVEL) cKey.writeDword(LevelName(i), m_adwBorder[0]);
    }
}

std::uint32_t CInkOrder::GetBorderAbove(std::uint32_t dwAmount) const {
    if (!m_bAvailable) return 0;
    // With default borders: 15 gives 20, 7 gives 10, 3 gives 5, 25 gives 0, and 0 gives 0 through
    // the equality check. An amount equal to a middle border is not below it, so 5 gives 10.
    if (dwAmount == m_adwBorder[3]) return m_adwBorder[3];
    for (int i = 2; i >= 0; --i) {
        if (dwAmount < m_adwBorder[i]) return m_adwBorder[i];
    }
    return 0;
}

std::uint32_t CInkOrder::GetBucket(std::uint32_t dwAmount) const {
    if (!m_bAvailable) return 0;
    // Only the first three borders are compared: 25 gives 20, 15 gives 10, 7 gives 5, and 3 falls
    // through to the fourth.
    for (int i = 0; i < 3; ++i) {
        if (dwAmount >= m_adwBorder[i]) return m_adwBorder[i];
    }
    return m_adwBorder[3];
}

std::string CInkOrder::GetNotifyCode(std::uint32_t dwBorder) const {
    std::string strCode;
    // There is no break, so when borders are equal the later index wins: borders {20,10,5,5} map 5
    // to "AUTO00".
    for (std::size_t i = 0; i < m_adwBorder.size(); ++i) {
        if (m_adwBorder[i] == dwBorder) strCode = s_apszNotifyCode[i];
    }
    return strCode;
}

void CInkOrder::LowerLevels(std::string_view strKey, int iOrderType) const {
    TraceScope scope("CInkOrder::LowerLevels");
    if (!m_bAvailable || iOrderType < ORDER_TYPE_AUTO20 || iOrderType > ORDER_TYPE_AUTO05) return;
    // AUTO20 (4) maps to index 1, AUTO10 to 2 and AUTO05 to 3. AUTO00 would index past the array,
    // and the check above turns it away along with the menu type.
    const std::uint32_t dwLevel = m_adwBorder[static_cast<std::size_t>(iOrderType - ORDER_TYPE_AUTO20 + 1)];
    TraceWrite(scope, "iOrderType = %d, level = %u\n", iOrderType, dwLevel);
    const RegistryKey cKey = PrinterKey(strKey, true);
    for (int i = 0; i < REMIND_LEVELS; ++i) cKey.writeDword(LevelName(i), dwLevel);
}

int CInkOrder::BuyNow(const CPrinterStatus* pStatus) const {
    TraceScope scope("CInkOrder::BuyNow");
    if (!m_bAvailable) return 0;
    std::string strInkStatus;
    if (pStatus != nullptr) pStatus->GetInkStatusURL(strInkStatus);
    // With owner 0 the question box has no owner window and nothing is repainted.
    OpenBuyNowURL(0, strInkStatus);
    return 1;
}

bool CInkOrder::CheckPopupState(std::string_view strKey) const {
    TraceScope scope("CInkOrder::CheckPopupState");
    if (!m_bAvailable) return false;
    const std::string strName = InkOrderMutexName(strKey, m_strDepExe);
    TraceWrite(scope, "Mutex Name : %s\n", strName.c_str());
    // The pop-up counts as open exactly while its named mutex exists.
    return platform::NamedMutex::exists(strName);
}

std::optional<std::string> CInkOrder::CommandText(const StatusBuff& buff, std::uint32_t dwBorder) const {
    const std::string strCode = GetNotifyCode(dwBorder);
    if (strCode.empty()) return std::nullopt;
    const int nInks = std::min<int>(buff.byInkCount, INK_ORDER_INKS);
    std::string strLevels;
    std::string strColors;
    std::string strCodes;
    for (int i = 0; i < nInks; ++i) {
        // Amounts are two hex digits, and colour numbers and codes two decimal digits: amounts
        // {15, 40} with codes {5, 1} give L "0F28", N "0401" and IC "0501".
        strLevels += platform::format("%02X", buff.Ink[i]);
        strColors += platform::format("%02d", InkColorNumber(buff.wInkId[i]));
        strCodes += platform::format("%02d", buff.wInkId[i]);
    }
    struct ARGROW {
        const char* pszName;
        const std::string& strValue;
        const char* pszPlain;
    };
    const ARGROW aArgs[] = {
        {"T", strCode, " /T \"%s\""},      {"P", m_strPrinter, " /P \"%s\""}, {"D", m_strDriver, " /D \"%s\""},
        {"M", m_strModelId, " /M \"%s\""}, {"O", m_strPort, " /O \"%s\""},    {"L", strLevels, "/L \"%s\""},
        {"N", strColors, "/N \"%s\""},     {"IC", strCodes, "/IC \"%s\""},
    };
    // The text starts with " /A" on its own line, then one option line per row in this order, each
    // built from a name, its value and a plain format.
    std::string strText = " /A\n";
    for (const ARGROW& arg : aArgs) strText += FormatOptionLine(arg.pszName, arg.strValue, arg.pszPlain);
    return strText;
}

bool CInkOrder::CallInkOrder(const StatusBuff& buff, std::uint32_t dwBorder) const {
    TraceScope scope("CInkOrder::CallInkOrder");
    if (!m_bAvailable) return false;
    if (m_strDepExe.empty()) {
        TraceWrite(scope, "DepExe is empty\n");
        return false;
    }
    const std::optional<std::string> strText = CommandText(buff, dwBorder);
    if (!strText) {
        TraceWrite(scope, "no notify code for border %u\n", dwBorder);
        return false;
    }
    // The text goes to the option file as UTF-16, and the program starts with a command built from
    // DepExe and that file's path.
    const std::optional<std::filesystem::path> file = WriteOptionFileString(platform::utf8_to_utf16(*strText));
    if (!file) return false;
    const std::optional<std::string> strCommand = OptionFileCommand(m_strDepExe, *file);
    TraceWrite(scope, "CmdLine = %s\n", strCommand ? strCommand->c_str() : "");
    return StartWithOptionFile(strCommand, *file);
}

std::optional<std::uint32_t> CInkOrder::Decide(std::string_view strKey, const StatusBuff& buff) const {
    TraceScope scope("CInkOrder::Decide");
    if (!IsEnablePopup(strKey)) {
        TraceWrite(scope, "EnablePopup is 0\n");
        return std::nullopt;
    }
    // Capped by the record's count and both ink limits, so indexing buff.Ink and adwLast stays in
    // range.
    const int nInks = std::min<int>({buff.byInkCount, INK_ORDER_INKS, STATUS_MAX_INKS});
    // This runs after every status reply: the key is opened once, and an amount is written only
    // when it changed.
    const RegistryKey cKey = PrinterKey(strKey, true);
    // With no inks or an unopened key there is no decision, and nothing is stored.
    if (nInks == 0 || !cKey.isOpen()) return std::nullopt;
    std::array<std::uint32_t, INK_ORDER_INKS> adwLast{};
    bool bReplaced = false;
    for (int i = 0; i < nInks; ++i) {
        adwLast[i] = LastAmountOf(cKey, i);
        // Any ink whose amount rose since the last reading counts as a replaced cartridge.
        bReplaced = bReplaced || adwLast[i] < buff.Ink[i];
    }
    const std::uint32_t dwAmount = *std::min_element(buff.Ink, buff.Ink + nInks);
    // The re-arm must come before the level is read below, so a new cartridge is judged against
    // fresh levels: levels at 5 and a new minimum of 60 become 20.
    if (bReplaced) ResetLevels(strKey, dwAmount);

    // An amount that lies below no border is never offered, whatever the stored levels say.
    const std::uint32_t dwLevel = NextLevelOf(cKey);
    std::optional<std::uint32_t> dwBorder;
    // An empty ink offers the fourth border whatever the stored levels are.
    if (dwAmount == 0) {
        dwBorder = m_adwBorder[3];
    } else if (dwAmount < dwLevel && (dwAmount < m_adwBorder[0] || dwAmount == m_adwBorder[3])) {
        dwBorder = GetBorderAbove(dwAmount);
    }
    if (dwBorder) {
        TraceWrite(scope, "amount = %u, level = %u, border = %u\n", dwAmount, dwLevel, *dwBorder);
        // A set disable flag or an open pop-up drops the offer, but the amounts below are still
        // stored.
        if (cKey.readDword("InkOrderDisable", 0) == 1) {
            TraceWrite(scope, "InkOrderDisable is 1\n");
            dwBorder.reset();
        } else if (CheckPopupState(strKey)) {
            dwBorder.reset();
        }
    }
    // Amounts are stored after the decision, so the replacement check compares against the
    // previous reading; unchanged ones are not rewritten.
    for (int i = 0; i < nInks; ++i) {
        if (adwLast[i] != buff.Ink[i]) cKey.writeDword(LastAmountName(i), buff.Ink[i]);
    }
    return dwBorder;
}

bool CInkOrder::CheckInkOrder(std::string_view strKey, const StatusBuff& buff) const {
    TraceScope scope("CInkOrder::CheckInkOrder");
    const std::optional<std::uint32_t> dwBorder = Decide(strKey, buff);
    if (!dwBorder) return false;
    const bool bStarted = CallInkOrder(buff, *dwBorder);
    TraceWrite(scope, "CallInkOrder : %d\n", bStarted ? 1 : 0);
    return bStarted;
}

}  // namespace vqr
