/*
 * These are preprocessor constants, so each use becomes its number at compile time, and a module
 * built before a value changes keeps the old number until it is rebuilt. Entries are grouped by
 * panel and by kind, with IDD for dialogs, IDC for controls, IDB for bitmaps, IDI for icons and
 * IDS for strings, rather than sorted by value. Control ids need only be distinct within their
 * dialog, and no value in this list repeats.
 */
#pragma once
// Identifiers of the status window's resources, shared by every language module. The views
// (status_window/views/view_defs.h) include this list.

#define IDD_STATUS_WINDOW           102
#define IDD_TROUBLE_VIEWER          103

// Status panel.
#define IDC_STATUS_HEADER           377
#define IDC_STATUS_PICTURE          210
#define IDC_STATUS_MESSAGE          212
#define IDC_STATUS_TEXT             384
#define IDC_STATUS_ICON             241
#define IDC_TROUBLE_SHOOT_BTN       215
#define IDC_TROUBLE_SHOOT_LABEL     307
#define IDC_STATUS_DOCUMENT         385
// Progress panel.
#define IDC_PROGRESS_HEADER         378
#define IDC_PROGRESS_DOCUMENT       300
#define IDC_PROGRESS_PAGES          301
#define IDC_PROGRESS_TIME           302
#define IDC_PROGRESS_ANIMATION      304
#define IDC_PROGRESS_BAR            305
#define IDC_PROGRESS_JOBINFO        306
#define IDC_PRNSTOP_BTN             308
#define IDC_PRNPAUSE_BTN            309
#define IDC_PROGRESS_INKORDER_BTN   389
// Support view, ink tank view, button panel, tip view.
#define IDC_SUPPORT_BTN             386
#define IDC_INKTANK_FRAME           311
#define IDC_KTAGINFO_BTN            30600
#define IDC_KTAGREMAIN_TEXT         30601
#define IDC_KTAGINFO_ALT_BTN        30602
#define IDC_SUB_BTN                 325
#define IDC_INKORDER_BTN            388
#define IDC_TIP_TEXT                316
#define IDC_TIP_BTN                 317
// Trouble-shooting viewer.
#define IDC_TS_ANIMATION            230
#define IDC_TS_TEXT                 231
#define IDC_TS_BACK                 232
#define IDC_TS_NEXT                 233
#define IDC_TS_MORE                 234

// Pictures, icons and sounds.
#define IDB_PRINTING1               589
// The three printing pictures take consecutive ids, 589 to 591.
#define IDB_PRINTING2               590
#define IDB_PRINTING3               591
#define IDB_HEADER                  595
#define IDI_STATUS_WINDOW           621
#define IDI_STATUS_SMALL            631

// Strings.
#define IDS_STATUS_CAPTION          1100
#define IDS_VERSION_MENU            1131
#define IDS_ALREADY_OPEN            1202
#define IDS_NO_DRIVER_KEY           1223
#define IDS_LINK_FREPLACE           1233
#define IDS_LINK_INUSE              1234
#define IDS_LINK_OTHERS             1235
#define IDS_POLLING_DEFAULT         1340
#define IDS_JOBINFO_PAPER           1500
#define IDS_JOBINFO_SIZE            1560
// The button captions are not consecutive, since 1604 and several other values between 1600 and
// 1614 are absent here.
#define IDS_BTN_CLOSE               1600
#define IDS_BTN_STOP                1601
#define IDS_BTN_PAUSE               1602
#define IDS_BTN_RESUME              1603
#define IDS_BTN_DISCHARGE_PAPER     1605
#define IDS_BTN_INK_CANCEL          1606
#define IDS_BTN_INK_RETURN          1608
#define IDS_BTN_INK_STOPRESET       1612
#define IDS_BTN_INK_OFFLINE_CANCEL  1614
#define IDS_PROGRESS_PAGES          1700
// The minutes and seconds strings sit next to each other at 1702 and 1703, right after the pages
// string at 1700.
#define IDS_PROGRESS_MINUTES        1702
#define IDS_PROGRESS_SECONDS        1703
// Hide and show form a pair of adjacent strings, 1790 and 1791.
#define IDS_TIPS_HIDE               1790
#define IDS_TIPS_SHOW               1791
#define IDS_TIP_FIRST               1800
// The black strings run full, level, empty from 30650, and the colour strings follow in the same
// order, each colour id being its black id plus 3, for example full 30650 and 30653.
#define IDS_REMAIN_BLACK_FULL       30650
#define IDS_REMAIN_BLACK_LEVEL      30651
#define IDS_REMAIN_BLACK_EMPTY      30652
#define IDS_REMAIN_COLOUR_FULL      30653
#define IDS_REMAIN_COLOUR_LEVEL     30654
#define IDS_REMAIN_COLOUR_EMPTY     30655
#define IDS_INKORDER                31299
