#pragma once
// Identifiers of the user-interface layer's resources, shared by every language module.

#define IDD_VERSION_INFO        104
#define IDC_VER_DRIVER          289
#define IDC_VER_UI              290
#define IDC_VER_MONITOR         291
#define IDC_VER_LINK            292
#define IDC_VER_SOURCE          293
#define IDC_VER_NOTE1           294
#define IDC_VER_NOTE2           295
#define IDC_VER_LINK_LABEL      296
#define IDC_VER_SOURCE_LABEL    297

// The entry icon dialog: asks whether the printer gets a notification-area icon.
#define IDD_ENTRY_ICON          145
#define IDS_ENTRY_ICON          247
#define IDB_ENTRY_ICON_OFF      500
#define IDB_ENTRY_ICON_ON       501
#define IDC_ENTRY_ICON_TEXT     1450
#define IDC_ENTRY_ICON_PICTURE  1451

#define IDD_METER_GALLERY       9000
#define IDB_GALLERY_FRAME1      9001
#define IDB_GALLERY_FRAME2      9002
#define IDC_GALLERY_METER       9010    // 9010 to 9021: twelve ink meters
#define IDC_GALLERY_TRACKBAR    9030
#define IDC_GALLERY_GAUGE       9040    // placeholder of the remain-ink gauge
#define IDC_GALLERY_ANIMATION   9041    // placeholder of the animated picture

#define IDI_GAUGE_UNKNOWN       15110
#define IDI_GAUGE_ERROR         15111
