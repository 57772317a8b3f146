/*
 * Builds the order information the ink-order pop-up shows from an INKORDERREQUEST.
 * ReBuildOrderInfo stores the request, reads the order borders and the custom captions and
 * messages under the driver's registry key, then parses ink codes, cartridge names, levels and
 * notify flags from the request's two-character fields. The dialog may later overwrite codes,
 * levels and flags with values read from the printer and call FillCartridgeNames again.
 * GetMainMessage picks an argument row by order type, shut-off setting and the resources' argument
 * order, and fills the message template with the button name, the list of low cartridges, the
 * printer and the reminder name.
 */
#include "status_window/ink_order_popup/ink_order_info.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "alerts/ink_info/prn_ink_info.h"
#include "foundation/config/reg_paths.h"
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "ink_order/ink_order.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "session/library_state.h"
#include "status/resource_text.h"

namespace vqr {

namespace {

// The argument order of the messages, and their templates by shut-off setting (types 3 to 7).
constexpr int IDS_INKORDER_ARG_ORDER = 31101;
// Base IDs: GetMainMessage adds the message slot to one of them, by shut-off setting.
constexpr int IDS_INKORDER_MSG_SHUTOFF = 31250;
constexpr int IDS_INKORDER_MSG_NORMAL = 31600;
constexpr int IDS_INKORDER_BUTTON_NAME = 31081;
constexpr int IDS_INKORDER_REMINDER_NAME = 31082;

constexpr const char* s_apszCustomBtn[CUSTOM_BTNS] = {"Custom_BtnWhereToBuy", "Custom_BtnRemindMeLater",
                                                      "Custom_BtnCancel"};
// One custom message per slot, the slot being the order type minus ORDER_TYPE_MENU.
constexpr const char* s_apszCustomMsg[] = {"Custom_MsgMenu", "Custom_Msg20", "Custom_Msg10", "Custom_Msg05",
                                           "Custom_Msg00"};

// Message arguments: the button name, the cartridge list, the printer and the reminder name.
enum { ARG_BUTTON, ARG_LIST, ARG_PRINTER, ARG_REMINDER, ARG_END = -1 };

// The arguments of the message of an order type, by shut-off setting and argument order.
struct MESSAGEARGSROW {
    int iFirstType;  // 0 ends the table
    int iLastType;
    int iShutOff;
    int iOrder;
    int aiArgs[5];
};
// Searched in order by FindMessageArgs: the first row whose type range, shut-off and argument
// order all match wins, and the zero row stops the search; type 5 with shut-off 0 and order 3
// gives list, button, reminder.
constexpr MESSAGEARGSROW g_MessageArgsTable[] = {
    {3, 3, 1, 1, {ARG_BUTTON, ARG_LIST, ARG_END}},
    {3, 3, 1, 3, {ARG_BUTTON, ARG_LIST, ARG_END}},
    {3, 3, 0, 1, {ARG_BUTTON, ARG_PRINTER, ARG_END}},
    {3, 3, 0, 3, {ARG_BUTTON, ARG_END}},
    {4, 6, 1, 1, {ARG_BUTTON, ARG_LIST, ARG_REMINDER, ARG_END}},
    {4, 6, 1, 3, {ARG_LIST, ARG_BUTTON, ARG_REMINDER, ARG_END}},
    {4, 6, 0, 1, {ARG_LIST, ARG_BUTTON, ARG_PRINTER, ARG_REMINDER, ARG_END}},
    {4, 6, 0, 3, {ARG_LIST, ARG_BUTTON, ARG_REMINDER, ARG_END}},
    {7, 7, 1, 1, {ARG_BUTTON, ARG_LIST, ARG_END}},
    {7, 7, 1, 3, {ARG_LIST, ARG_BUTTON, ARG_END}},
    {7, 7, 0, 1, {ARG_LIST, ARG_BUTTON, ARG_PRINTER, ARG_END}},
    {7, 7, 0, 3, {ARG_LIST, ARG_BUTTON, ARG_END}},
    {0, 0, 0, 0, {ARG_END}},
};

const MESSAGEARGSROW* FindMessageArgs(int iType, int iShutOff, int iOrder) {
    for (const MESSAGEARGSROW* pRow = g_MessageArgsTable; pRow->iFirstType != 0; ++pRow) {
        if (iType >= pRow->iFirstType && iType <= pRow->iLastType && pRow->iShutOff == iShutOff &&
            pRow->iOrder == iOrder)
            return pRow;
    }
    return nullptr;
}

// Two-character fields of a text, at most six.
std::vector<std::string_view> Pairs(std::string_view strText) {
    // An odd trailing character is dropped, so "0A141" gives "0A" and "14".
    std::vector<std::string_view> aPairs;
    for (std::size_t i = 0; i + 2 <= strText.size() && aPairs.size() < INKORDER_INKS; i += 2)
        aPairs.push_back(strText.substr(i, 2));
    return aPairs;
}

// The whole pair must be digits of the base, else nullopt: "1F" in base 16 gives 31, "1G" fails.
std::optional<unsigned> PairNumber(std::string_view strPair, int iBase) {
    unsigned uValue = 0;
    const auto [pEnd, ec] = std::from_chars(strPair.data(), strPair.data() + strPair.size(), uValue, iBase);
    if (ec != std::errc{} || pEnd != strPair.data() + strPair.size()) return std::nullopt;
    return uValue;
}

// Surrounding blanks are trimmed; empty or partly numeric text gives nullopt, so " 3 " gives 3 and
// "3a" nothing.
std::optional<int> DecimalText(std::string_view strText) {
    const std::string_view sv = platform::trim(strText);
    int iValue = 0;
    const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), iValue);
    if (sv.empty() || ec != std::errc{} || pEnd != sv.data() + sv.size()) return std::nullopt;
    return iValue;
}

}  // namespace

bool CInkOrderInfo::ReBuildOrderInfo(const platform::res::ResourceModule* pModule, const INKORDERREQUEST& request) {
    TraceScope scope("CInkOrderInfo::ReBuildOrderInfo");
    // An empty printer name rejects the request and leaves the stored state as it was.
    if (request.strPrinter.empty()) return false;
    // The module and request are stored first because CustomValue reads under the request's driver
    // and FillCartridgeNames uses both.
    m_pModule = pModule;
    m_Request = request;
    m_iOrderType = request.iOrderFlag;
    TraceWrite(scope, "OderFlag = %d\n", m_iOrderType);
    TraceWrite(scope, "PrinterName = %s\n", request.strPrinter.c_str());
    TraceWrite(scope, "DriverName = %s\n", request.strDriver.c_str());
    TraceWrite(scope, "PortName = %s\n", request.strPort.c_str());
    TraceWrite(scope, "ModelID = %s\n", request.strModelID.c_str());
    TraceWrite(scope, "InkTankType = %s\n", request.strInkTankType.c_str());
    TraceWrite(scope, "OrderURL = %s\n", request.strOrderURL.c_str());
    TraceWrite(scope, "NotifyCode = %s\n", request.strNotifyCode.c_str());
    TraceWrite(scope, "InkRemain = %s\n", request.strInkLeft.c_str());
    m_adwBorder = CInkOrder(GetLibraryState().CopyBaseInfo()).GetBorders();
    TraceWrite(scope, "BorderLine[0] = %d, BorderLine[1] = %d, BorderLine[2] = %d, BorderLine[3] = %d\n",
               static_cast<int>(m_adwBorder[0]), static_cast<int>(m_adwBorder[1]), static_cast<int>(m_adwBorder[2]),
               static_cast<int>(m_adwBorder[3]));
    for (int i = 0; i < CUSTOM_BTNS; ++i) m_astrCustomBtn[i] = CustomValue(s_apszCustomBtn[i]);
    for (std::size_t i = 0; i < m_astrCustomMsg.size(); ++i) m_astrCustomMsg[i] = CustomValue(s_apszCustomMsg[i]);
    // Codes are set before FillCartridgeNames, which names cartridges from them.
    SetInkCode(request.strInkCode);
    FillCartridgeNames();
    SetInkRemain(request.strInkLeft);
    SetNotifyCode(request.strNotifyCode);
    return true;
}

// Reads under HKEY_LOCAL_MACHINE at the ink-order key of the stored request's driver.
std::string CInkOrderInfo::CustomValue(std::string_view strName) const {
    return RegistryKey(HKEY_LOCAL_MACHINE, InkOrderKeyPath(m_Request.strDriver), false, KEY_READ).readString(strName);
}

// Missing or non-decimal pairs leave code 0, so "0501" gives 5, 1, 0, 0, 0, 0.
void CInkOrderInfo::SetInkCode(std::string_view strText) {
    m_awInkCode.fill(0);
    const std::vector<std::string_view> aPairs = Pairs(strText);
    for (std::size_t i = 0; i < aPairs.size(); ++i)
        m_awInkCode[i] = static_cast<std::uint16_t>(PairNumber(aPairs[i], 10).value_or(0));
}

void CInkOrderInfo::SetInkCodes(const std::array<std::uint16_t, INKORDER_INKS>& awCode) { m_awInkCode = awCode; }

// m_nRemain counts the pairs given: "1405NA" gives 3, namely 0x14 (20), 5 and INK_REMAIN_NA. "WE"
// is stored as INK_REMAIN_RE, and a pair that is not hex as 0.
void CInkOrderInfo::SetInkRemain(std::string_view strText) {
    m_abyRemain.fill(0);
    const std::vector<std::string_view> aPairs = Pairs(strText);
    m_nRemain = static_cast<int>(aPairs.size());
    for (std::size_t i = 0; i < aPairs.size(); ++i) {
        const std::string_view strPair = aPairs[i];
        if (strPair == "NA") m_abyRemain[i] = INK_REMAIN_NA;
        else if (strPair == "RE" || strPair == "WE") m_abyRemain[i] = INK_REMAIN_RE;
        else if (strPair == "CI") m_abyRemain[i] = INK_REMAIN_CI;
        else m_abyRemain[i] = static_cast<std::uint8_t>(PairNumber(strPair, 16).value_or(0));
    }
}

// Decimal pairs, as CheckModelID writes them; a bad pair gives 0.
void CInkOrderInfo::SetNotifyCode(std::string_view strText) {
    m_aiNotify.fill(0);
    const std::vector<std::string_view> aPairs = Pairs(strText);
    for (std::size_t i = 0; i < aPairs.size(); ++i)
        m_aiNotify[i] = static_cast<int>(PairNumber(aPairs[i], 10).value_or(0));
}

// m_nInkCount counts names from slot 0 up to the first slot without one; later slots stay empty
// even when their codes are known.
void CInkOrderInfo::FillCartridgeNames() {
    m_nInkCount = 0;
    for (int i = 0; i < INKORDER_INKS; ++i) {
        m_astrName1[i].clear();
        m_astrName2[i].clear();
    }
    for (int i = 0; i < INKORDER_INKS; ++i) {
        if (!GetCartridgeNumber(i, m_astrName1[i], m_astrName2[i])) break;
        ++m_nInkCount;
    }
}

// Slots 0 and 1 of a two-cartridge printer use the combined table when the printer reports a type
// text, with values "001" and "002" overriding the first name. Any other slot, or a combined slot
// without type text, uses its code's row; the values for 11 + s and 111 + s then override both
// names, so slot 2 reads "013" and "113".
bool CInkOrderInfo::GetCartridgeNumber(int s, std::string& strFirst, std::string& strSecond) const {
    TraceScope scope("CInkOrderInfo::GetCartridgeNumber");
    strFirst.clear();
    strSecond.clear();
    if (s < 0 || s >= INKORDER_INKS) return false;
    CPrnInkInfo cInkInfo(m_pModule);
    const auto TypeText = [&](int iType) {
        return std::string(platform::trim(cInkInfo.GetCardridgeType(m_Request.strPrinter, iType)));
    };
    // A printer of two cartridges (two ink codes) names them as black and colour.
    const bool bTwoCartridges = m_awInkCode[2] == 0 && m_awInkCode[0] != 0 && m_awInkCode[1] != 0;
    if (s < 2 && bTwoCartridges) {
        const CARTRIDGENAMEROW& row = g_CombinedCartridgeTable[s];
        std::string strType = TypeText(row.iType);
        if (!strType.empty()) {
            const std::string strCustom = CustomValue(s == 0 ? "001" : "002");
            strFirst = strCustom.empty() ? cInkInfo.GetCardridgeTypeName(row.iNameString) : strCustom;
            strSecond = std::move(strType);
            TraceWrite(scope, "csBuff1 = %s, csBuff2 = %s\n", strFirst.c_str(), strSecond.c_str());
            // The combined path returns here without the per-slot overrides.
            return !strFirst.empty();
        }
    }
    const CARTRIDGENAMEROW* pRow = FindCartridgeName(m_awInkCode[static_cast<std::size_t>(s)]);
    if (pRow != nullptr) {
        strFirst = cInkInfo.GetCardridgeTypeName(pRow->iNameString);
        strSecond = TypeText(pRow->iType);
    }
    // No table row or an empty name leaves the slot unnamed, which ends FillCartridgeNames' count.
    if (strFirst.empty()) {
        strSecond.clear();
        return false;
    }
    if (const std::string strCustom = CustomValue(platform::format("%03d", 11 + s)); !strCustom.empty())
        strFirst = strCustom;
    if (const std::string strCustom = CustomValue(platform::format("%03d", 111 + s)); !strCustom.empty())
        strSecond = strCustom;
    TraceWrite(scope, "csBuff1 = %s, csBuff2 = %s\n", strFirst.c_str(), strSecond.c_str());
    return true;
}

// Each automatic type from AUTO20 to AUTO00 picks the border at its distance from AUTO20; any
// other type uses 100, so every ink below 100 is listed.
std::uint32_t CInkOrderInfo::CurrentBorder() const {
    if (m_iOrderType >= ORDER_TYPE_AUTO20 && m_iOrderType <= ORDER_TYPE_AUTO00)
        return m_adwBorder[static_cast<std::size_t>(m_iOrderType - ORDER_TYPE_AUTO20)];
    return 100;
}

bool CInkOrderInfo::GetMainMessage(const platform::res::ResourceModule* pModule,
                                   const std::array<int, INKORDER_INKS>& aiFlags, int iShutOff,
                                   std::string& strMessage) const {
    TraceScope scope("CInkOrderInfo::GetMainMessage");
    strMessage.clear();
    const std::uint32_t dwBorder = CurrentBorder();
    // The list begins with a line break and each name ends with one. An ink is listed when its
    // level is below the border or zero, so border 20 with levels 30, 15 and 0 lists the second
    // and third.
    std::string strList = "\r\n";
    for (int i = 0; i < m_nInkCount; ++i) {
        const std::uint8_t byRemain = m_abyRemain[static_cast<std::size_t>(i)];
        if (byRemain >= dwBorder && byRemain != 0) continue;
        strList += m_astrName1[static_cast<std::size_t>(i)];
        // The second name follows after a space only where the dialog has that control.
        if (aiFlags[static_cast<std::size_t>(i)] == 1 && !m_astrName2[static_cast<std::size_t>(i)].empty())
            strList += " " + m_astrName2[static_cast<std::size_t>(i)];
        strList += "\r\n";
    }
    // The argument order comes from a resource string and must be 1 or 3; anything else, or no
    // table row, gives no message.
    const std::optional<int> iOrder = DecimalText(platform::res::module_string(pModule, IDS_INKORDER_ARG_ORDER));
    const MESSAGEARGSROW* pRow =
        iOrder && (*iOrder == 1 || *iOrder == 3) ? FindMessageArgs(m_iOrderType, iShutOff, *iOrder) : nullptr;
    if (pRow == nullptr) {
        TraceWrite(scope, "no message: type %d, shut-off %d\n", m_iOrderType, iShutOff);
        return false;
    }
    const int iSlot = m_iOrderType - ORDER_TYPE_MENU;
    // A registry message for this slot replaces the resource template, which is chosen by the
    // shut-off setting.
    std::string strTemplate = m_astrCustomMsg[static_cast<std::size_t>(iSlot)];
    if (strTemplate.empty())
        strTemplate = platform::res::module_string(
            pModule, (iShutOff == 1 ? IDS_INKORDER_MSG_SHUTOFF : IDS_INKORDER_MSG_NORMAL) + iSlot);
    std::string strButton = m_astrCustomBtn[CUSTOM_BTN_WHERE_TO_BUY];
    if (strButton.empty()) strButton = platform::res::module_string(pModule, IDS_INKORDER_BUTTON_NAME);
    std::string strReminder = m_astrCustomBtn[CUSTOM_BTN_REMIND_ME_LATER];
    if (strReminder.empty()) strReminder = platform::res::module_string(pModule, IDS_INKORDER_REMINDER_NAME);
    std::vector<std::string> astrArgs;
    // ARG_END stops the arguments, and ARG_REMINDER is handled by the default case.
    for (const int iArg : pRow->aiArgs) {
        if (iArg == ARG_END) break;
        switch (iArg) {
        case ARG_BUTTON:
            astrArgs.push_back(strButton);
            break;
        case ARG_LIST:
            astrArgs.push_back(strList);
            break;
        case ARG_PRINTER:
            astrArgs.push_back(m_Request.strPrinter);
            break;
        default:
            astrArgs.push_back(strReminder);
            break;
        }
    }
    // An empty result counts as no message.
    strMessage = FormatResourceText(strTemplate, astrArgs);
    return !strMessage.empty();
}

}  // namespace vqr
