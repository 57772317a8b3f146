#pragma once
// Identifiers of the cartridge check's resources, shared by every language module: the wait
// window and the four cartridge warnings with their texts and style strings.

#define IDD_KTAG_WAIT               107
#define IDC_KTAG_WAIT_TEXT          1070
#define IDC_KTAG_WAIT_PICTURE       1071

#define IDD_KTAG_WARNING            132
#define IDD_KTAG_WARNING2           133
#define IDD_KTAG_WARNING3           134
#define IDD_KTAG_WARNING4           135

#define IDC_KTAG_OK                 32102
#define IDC_KTAG_HELP               32103
#define IDC_KTAG_HOWTOBUY           32104
#define IDC_KTAG_MAIN_TEXT          32110
#define IDC_KTAG_HIDDEN_TEXT        32111
#define IDC_KTAG_TEXT1              32112
#define IDC_KTAG_TEXT2              32113
#define IDC_KTAG_TEXT3              32114
#define IDC_KTAG_TEXT4              32115
#define IDC_KTAG_ROW1               32900

#define IDS_KTAG_TITLE              32122
#define IDI_KTAG_DEFAULT            32124
#define IDI_KTAG_WARNING            32125
#define IDS_KTAG_CARTRIDGE1         30665
#define IDS_KTAG_LINK               33012
