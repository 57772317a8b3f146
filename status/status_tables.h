#pragma once
// The vocabulary of status classification: which reply form each status channel delivers, which
// status number a decoded reply means, and what the status window shows for each number.
// Static arrays, searched in order, first match wins, each ended by a sentinel row.
#include <cstdint>

namespace vqr {

// Status channels.
inline constexpr std::uint32_t STATUS_CHANNEL_LOCAL = 0x00000004;
inline constexpr std::uint32_t STATUS_CHANNEL_PORT = 0x10000005;
inline constexpr std::uint32_t STATUS_CHANNEL_NETWORK = 0x10010003;
inline constexpr std::uint32_t STATUS_CHANNEL_SERVER = 0x10000003;
inline constexpr std::uint32_t STATUS_CHANNEL_SHORT = 0x02000001;

// Reply types: 0 nothing to decode, 1 the binary or text status reply, 2 the short tagged form.
inline constexpr int REPLY_TYPE_NONE = 0;
inline constexpr int REPLY_TYPE_STATUS = 1;
inline constexpr int REPLY_TYPE_SHORT = 2;

// Button types.
inline constexpr int IDS_CLOSE = 1600;
inline constexpr int IDS_STOP = 1601;
inline constexpr int IDS_DISCHARGE_PAPER = 1605;
inline constexpr int IDS_INK_CANCEL = 1606;
inline constexpr int IDS_INK_RETURN = 1608;
inline constexpr int IDS_INK_STOPRESET = 1612;
inline constexpr int IDS_INK_OFFLINE_CANCEL = 1614;

// Status numbers no reply produces; callers force them.
inline constexpr int STATUS_NO_STORED = 16;
inline constexpr int STATUS_NO_COMM_ERROR = 21;
inline constexpr int STATUS_NO_COMM_ERROR_REPORTED = 22;
inline constexpr int STATUS_NO_OFFLINE = 59;
inline constexpr int STATUS_NO_NOT_YET = 1000;
inline constexpr int STATUS_NO_DEFAULT = -1;  // the status info row used when no row has the number

struct ChannelRow {
    std::uint32_t dwChannel;  // 0 ends the table
    int iReplyType;
};

// Conditions of a status code row.
inline constexpr int STATUS_CODE_ANY = -1;
inline constexpr int STATUS_WARN_NONE = -2;  // no warning in the reply

struct StatusCodeRow {
    int iStatusCode;       // byStatus, or any
    int iErrorCode;        // byError (0xFF: no error field), or any
    int iWarning;          // selected warning, any, or none
    std::uint32_t dwInkMask;  // 0, or shares a bit with the ink bits
    int iStatusNo;
};

// One row of the status info table; copied whole into the status record.
struct StatusInfoRow {
    std::int32_t iReplyType;
    std::int32_t iStatusNo;
    std::int32_t iSimpleStatusNo;
    std::int32_t iNotifyItem;
    std::int32_t iTextId;
    std::int32_t iMessageId;
    std::int32_t iPictureNo;
    std::int32_t iMode;  // 16-bit signed: -1 no ink utility, else the ink replacement window's mode
    std::int32_t iTssGroup;
    std::int32_t iReserved;
    std::int32_t iSound;
    std::int32_t iMainButton;
    std::int32_t iSubButton;
};

struct PictureRow {
    std::int32_t iPictureNo;  // 0 ends the table
    std::int32_t iKind;
    std::int32_t iOne;
    std::int32_t iImage;
    std::int32_t iSecondImage;
    std::int32_t iAnimated;
};

extern const ChannelRow g_ChannelTable[];
extern const StatusCodeRow g_StatusCodeTable[];
extern const StatusInfoRow g_StatusInfoTable[];
extern const PictureRow g_PictureTable[];

// Row counts, the sentinel included where the table has one.
extern const int g_nStatusCodeRows;
extern const int g_nStatusInfoRows;

}  // namespace vqr
