#pragma once
// Identifiers of the preferences dialogs and the agent wait dialog, shared by every language module.

#define IDD_VQRENV                  100     // preferences
#define IDD_VQRENV2                 101     // preferences with the ink-shop options
#define IDD_WAITDLG                 111     // waiting while the status agent is switched

#define IDC_NTFY_LIST               200
#define IDC_SOUND_ICON              201
#define IDC_SOUND_CHECK             202
#define IDC_NTFY_LABEL              203
#define IDC_TRAY_ICON               204
#define IDC_TRAY_CHECK              205
#define IDC_TRAY_STYLE1             206
#define IDC_TRAY_PICTURE            207
#define IDC_SHARED_CHECK            208
#define IDC_DEFAULT_BTN             209
#define IDC_NTFY_GROUP              220
#define IDC_TRAY_GROUP              221
#define IDC_TRAY_STYLE2             222
#define IDC_TRAY_STYLE3             223
#define IDC_WAIT_TEXT               222     // of the wait dialog
#define IDC_IO_POPUP_CHECK          31036
#define IDC_IO_BANNER_CHECK         31037
#define IDC_PACKAGE_CHECK           31038

#define IDB_TRAY_NONE               500     // 501 to 503: the three tray icons
#define IDI_PREF_TRAY               611
#define IDI_PREF_SOUND              612

#define IDS_BANNER_LABEL            250
#define IDS_PACKAGE_LABEL           260
#define IDS_NTFY_ITEM12             1001
#define IDS_NTFY_ITEM11             1002
#define IDS_NTFY_ITEM9              1003
#define IDS_NTFY_ITEM501            1004
#define IDS_PREF_CAPTION            1360
#define IDS_WHATS_THIS              1361
#define IDS_WAIT_TEXT               3003
