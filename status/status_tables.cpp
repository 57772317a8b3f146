/*
 * Lookup data for status classification: the reply form of each channel, the rules that turn a
 * decoded status byte, error byte, selected warning and ink bits into a status number, the window
 * content for each reply type and status number, and the picture of each window. Lookups scan in
 * order and take the first matching row, so order is part of the meaning. The searches stop at
 * each table's end row or row count.
 */
#include "status/status_tables.h"

#include <iterator>

namespace vqr {

// Four channels deliver the full status reply and one the short form; the 0 row ends the search
// and gives unknown channels REPLY_TYPE_NONE.
const ChannelRow g_ChannelTable[] = {
    {STATUS_CHANNEL_LOCAL, REPLY_TYPE_STATUS},
    {STATUS_CHANNEL_PORT, REPLY_TYPE_STATUS},
    {STATUS_CHANNEL_NETWORK, REPLY_TYPE_STATUS},
    {STATUS_CHANNEL_SERVER, REPLY_TYPE_STATUS},
    {STATUS_CHANNEL_SHORT, REPLY_TYPE_SHORT},
    {0, REPLY_TYPE_NONE},
};

namespace {
constexpr int ANY = STATUS_CODE_ANY;
// A NONE row matches only a reply without warnings. Example: status 0x00 with error 0xFF gives 21,
// but with a warning present the first row fails, the specific error rows fail, and the 0x00/ANY
// row gives 9. Among the error 0x05 rows the not-available mask is tried first, so a single
// not-available ink gives 25 even when other inks are empty.
constexpr int NONE = STATUS_WARN_NONE;
}  // namespace

// The last row matches every reply; warning rows come before the ready and printing rows.
const StatusCodeRow g_StatusCodeTable[] = {
    {0x00, 0xFF, NONE, 0, 21},
    {0x00, 0x00, ANY, 0, 14},
    {0x00, 0x01, ANY, 0, 18},
    {0x00, 0x02, ANY, 0, 34},
    {0x00, 0x04, ANY, 0, 6},
    {0x00, 0x05, ANY, 0x44444444, 25},
    {0x00, 0x05, ANY, 0x22222222, 60},
    {0x00, 0x05, ANY, 0x11111111, 2},
    {0x00, 0x05, ANY, 0x88888888, 61},
    {0x00, 0x06, ANY, 0, 5},
    {0x00, 0x10, ANY, 0, 31},
    {0x00, 0x12, ANY, 0, 30},
    {0x00, 0x29, ANY, 0, 67},
    {0x00, ANY, ANY, 0, 9},
    {0x08, ANY, ANY, 0, 19},
    {0x0A, ANY, ANY, 0, 58},
    {ANY, ANY, 0x10, 0, 20},
    {ANY, ANY, 0x11, 0, 20},
    {ANY, ANY, 0x12, 0, 20},
    {ANY, ANY, 0x13, 0, 20},
    {ANY, ANY, 0x14, 0, 20},
    {ANY, ANY, 0x15, 0, 20},
    {ANY, ANY, 0x16, 0, 20},
    {ANY, ANY, 0x20, 0, 32},
    {0x02, ANY, ANY, 0, 11},
    {0x03, ANY, ANY, 0, 11},
    {0x04, ANY, ANY, 0, 1},
    {0x07, ANY, ANY, 0, 10},
    {ANY, ANY, ANY, 0, 21},
};
// Includes the final all-ANY row, which the start index and the row search rely on to match every
// reply.
const int g_nStatusCodeRows = static_cast<int>(std::size(g_StatusCodeTable));

namespace {
// -1 means no ink utility; the trouble-shooting code compares the low 16 bits against -1 and skips
// the utility route.
constexpr int NO_MODE = -1;
constexpr int NO_SOUND = 0;
constexpr int NO_BUTTON = 0;
// Same value as STATUS_NO_DEFAULT: a row whose number is this is the one used when no row has the
// number.
constexpr int DEFAULT = STATUS_NO_DEFAULT;
}  // namespace

// reply type, status no., simple no., notify item, text, message, picture, mode, TSS group, 0,
// sound, main button, sub-button. The type-0 default row ends the table.
const StatusInfoRow g_StatusInfoTable[] = {
    {1, 14, 12, 12, 3506, 3006, 7, NO_MODE, 0, 0, 16010, IDS_STOP, NO_BUTTON},
    {1, 18, 999, 12, 3507, 3007, 1, NO_MODE, 0, 0, NO_SOUND, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 34, 6, 12, 3508, 3008, 10, NO_MODE, 0, 0, 16010, IDS_INK_CANCEL, NO_BUTTON},
    {1, 6, 5, 12, 3510, 3010, 4, 1, 2, 0, 16003, IDS_DISCHARGE_PAPER, NO_BUTTON},
    {1, 2, 10, 12, 3524, 3024, 2, 0, 1, 0, 16008, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 25, 10, 12, 3533, 3029, 2, 0, 1, 0, 16008, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 60, 10, 12, 3536, 3032, 2, 0, 1, 0, 16008, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 61, 10, 12, 3597, 3103, 2, 0, 1, 0, 16008, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 5, 3, 12, 3512, 3012, 3, NO_MODE, 0, 0, 16001, IDS_INK_CANCEL, IDS_INK_RETURN},
    {1, 31, 12, 12, 3532, 3028, 7, NO_MODE, 0, 0, 16010, IDS_STOP, NO_BUTTON},
    {1, 30, 12, 12, 3531, 3027, 9, NO_MODE, 0, 0, 16010, IDS_INK_STOPRESET, NO_BUTTON},
    {1, 67, 12, 12, 3584, 3081, 11, NO_MODE, 0, 0, 16010, IDS_INK_CANCEL, IDS_INK_RETURN},
    {1, 62, 12, 12, 3586, 3083, 3, NO_MODE, 0, 0, 16010, IDS_INK_CANCEL, NO_BUTTON},
    {1, 9, 12, 12, 3514, 3014, 7, NO_MODE, 0, 0, 16010, IDS_STOP, NO_BUTTON},
    {1, 17, 999, 12, 3501, 3001, 1, NO_MODE, 0, 0, NO_SOUND, IDS_STOP, NO_BUTTON},
    {1, 11, 999, 999, 3502, 3002, 1, NO_MODE, 0, 0, NO_SOUND, IDS_CLOSE, NO_BUTTON},
    {1, 1, 1, 1, 3504, 3004, 1, NO_MODE, 0, 0, NO_SOUND, IDS_CLOSE, NO_BUTTON},
    {1, 10, 1, 1, 3523, 3023, 1, NO_MODE, 0, 0, NO_SOUND, IDS_STOP, NO_BUTTON},
    {1, 19, 12, 12, 3526, 3026, 2, 0, 1, 0, 16010, IDS_STOP, NO_BUTTON},
    {1, 58, 1, 1, 3554, 3050, 1, NO_MODE, 0, 0, NO_SOUND, IDS_STOP, NO_BUTTON},
    {1, 20, 9, 9, 3555, 3051, 5, 1, 1, 0, 16007, IDS_STOP, NO_BUTTON},
    {1, 32, 13, 501, 3541, 3036, 8, NO_MODE, 0, 0, 16011, IDS_STOP, NO_BUTTON},
    {1, 16, 12, 12, 3525, 3025, 7, NO_MODE, 0, 0, 16010, IDS_STOP, NO_BUTTON},
    {1, 21, 11, 11, 3528, 2002, 6, NO_MODE, 0, 0, 16009, IDS_STOP, NO_BUTTON},
    {1, 22, 14, 14, 3528, 2002, 6, NO_MODE, 0, 0, 16009, IDS_STOP, NO_BUTTON},
    {1, 59, 12, 12, 3582, 3079, 7, NO_MODE, 0, 0, 16010, IDS_CLOSE, IDS_INK_OFFLINE_CANCEL},
    {1, DEFAULT, 12, 12, 3529, 2101, 7, NO_MODE, 0, 0, 16010, IDS_STOP, NO_BUTTON},
    {2, 22, 11, 11, 3528, 2002, 6, NO_MODE, 0, 0, 16009, IDS_STOP, NO_BUTTON},
    {2, DEFAULT, 11, 11, 3530, 2102, 6, NO_MODE, 0, 0, 16009, IDS_STOP, NO_BUTTON},
    {0, 1000, 1, 1, 3527, 2001, 1, NO_MODE, 0, 0, NO_SOUND, IDS_CLOSE, NO_BUTTON},
    {0, DEFAULT, 11, 11, 3528, 2002, 6, NO_MODE, 0, 0, 16009, IDS_CLOSE, NO_BUTTON},
};
// Counts every row, but SearchStatusInfo stops at the type-0 default row, which is the last. A
// lookup for type 2 walks past all type-1 rows first.
const int g_nStatusInfoRows = static_cast<int>(std::size(g_StatusInfoTable));

// Every picture number in the status info table is listed here; the 0 row ends the search.
const PictureRow g_PictureTable[] = {
    {1, 511, 1, 759, 0, 0},
    {2, 512, 1, 761, 0, 1},
    {3, 512, 1, 760, 770, 1},
    {4, 512, 1, 752, 0, 1},
    {5, 510, 1, 761, 0, 1},
    {6, 512, 1, 750, 0, 1},
    {7, 512, 1, 758, 0, 1},
    {8, 510, 1, 758, 0, 1},
    {9, 512, 1, 760, 0, 1},
    {10, 512, 1, 762, 823, 1},
    {11, 512, 1, 760, 823, 1},
    {12, 512, 1, 760, 0, 1},
    {0, 0, 0, 0, 0, 0},
};

}  // namespace vqr
