#pragma once
// CInkOrderInfo: what the ink-order pop-up shows, built from the order request the ink-order
// program handed over: order type, borders, the remaining amount, code and cartridge names of each
// ink, the driver's customised captions and messages, and the main message.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resource/module.h"

namespace vqr {

inline constexpr int INKORDER_INKS = 6;
// Remaining amounts besides 0-100: no data ("NA"), refilled or a foreign cartridge ("RE", "WE"),
// a cartridge that cannot be identified ("CI").
inline constexpr std::uint8_t INK_REMAIN_NA = 255;
inline constexpr std::uint8_t INK_REMAIN_RE = 254;
inline constexpr std::uint8_t INK_REMAIN_CI = 253;

// The order request, as the ink-order program's call gives it.
struct INKORDERREQUEST {
    std::string strPrinter;
    std::string strDriver;
    std::string strPort;
    std::string strModelID;
    int iOrderFlag = 0;
    std::string strInkLeft;
    std::string strOrderURL;
    std::string strInkTankType;
    std::string strNotifyCode;
    std::string strInkCode;
};

// The driver's replacements of the pop-up's button captions and main messages.
enum { CUSTOM_BTN_WHERE_TO_BUY, CUSTOM_BTN_REMIND_ME_LATER, CUSTOM_BTN_CANCEL, CUSTOM_BTNS };

class CInkOrderInfo {
public:
    // Stores the request, reads the borders and the custom texts, and fills ink codes, cartridge
    // names, remaining amounts and notify flags. False when the request names no printer.
    bool ReBuildOrderInfo(const platform::res::ResourceModule* pModule, const INKORDERREQUEST& request);

    // Two decimal digits per ink, at most six.
    void SetInkCode(std::string_view strText);
    void SetInkCodes(const std::array<std::uint16_t, INKORDER_INKS>& awCode);
    // Two characters per ink, at most six: "NA", "RE"/"WE", "CI" or two hexadecimal digits. An
    // empty text gives six amounts of 0.
    void SetInkRemain(std::string_view strText);
    // Two decimal digits per ink (the inks' colour numbers), at most six.
    void SetNotifyCode(std::string_view strText);
    // The cartridge names of inks 0-5 from the ink codes, ending at the first ink without one.
    void FillCartridgeNames();

    // The two names of ink `s` (0-5): the cartridge's name and its product numbers, each replaced
    // by the driver's value where it sets one. False when the ink has no name.
    bool GetCartridgeNumber(int s, std::string& strFirst, std::string& strSecond) const;
    // The pop-up's main message for the shut-off setting `iShutOff` (1 or 0), naming the inks
    // below the current border; aiFlags[i] = 1 adds ink i's second name. False (and an empty
    // message) when the module's argument order or the setting is unknown.
    bool GetMainMessage(const platform::res::ResourceModule* pModule, const std::array<int, INKORDER_INKS>& aiFlags,
                        int iShutOff, std::string& strMessage) const;

    int GetOrderType() const { return m_iOrderType; }
    const INKORDERREQUEST& GetRequest() const { return m_Request; }
    const std::array<std::uint32_t, 4>& GetBorders() const { return m_adwBorder; }
    // Ink codes as set; amounts and notify flags as read (inks past the texts keep 0).
    std::uint16_t GetInkCode(int i) const { return m_awInkCode[static_cast<std::size_t>(i)]; }
    std::uint8_t GetRemain(int i) const { return m_abyRemain[static_cast<std::size_t>(i)]; }
    int GetNotifyFlag(int i) const { return m_aiNotify[static_cast<std::size_t>(i)]; }
    // The number of remaining amounts the ink-left text held.
    int GetRemainCount() const { return m_nRemain; }
    // The inks with a cartridge name.
    int GetInkCount() const { return m_nInkCount; }
    const std::string& GetFirstName(int i) const { return m_astrName1[static_cast<std::size_t>(i)]; }
    const std::string& GetSecondName(int i) const { return m_astrName2[static_cast<std::size_t>(i)]; }
    // A custom caption (CUSTOM_BTN_*); empty when the driver sets none.
    const std::string& GetCustomButton(int iButton) const { return m_astrCustomBtn[static_cast<std::size_t>(iButton)]; }

private:
    // The custom value of the driver's ink-order key, or empty.
    std::string CustomValue(std::string_view strName) const;
    // The border an order type names (100 for the menu and unknown types).
    std::uint32_t CurrentBorder() const;

    INKORDERREQUEST m_Request;
    int m_iOrderType = 0;
    std::array<std::uint32_t, 4> m_adwBorder{20, 10, 5, 0};
    std::array<std::string, CUSTOM_BTNS> m_astrCustomBtn;
    std::array<std::string, 5> m_astrCustomMsg;
    std::array<std::uint16_t, INKORDER_INKS> m_awInkCode{};
    std::array<std::uint8_t, INKORDER_INKS> m_abyRemain{};
    std::array<int, INKORDER_INKS> m_aiNotify{};
    std::array<std::string, INKORDER_INKS> m_astrName1;
    std::array<std::string, INKORDER_INKS> m_astrName2;
    int m_nRemain = 0;
    int m_nInkCount = 0;
    const platform::res::ResourceModule* m_pModule = nullptr;
};

}  // namespace vqr
