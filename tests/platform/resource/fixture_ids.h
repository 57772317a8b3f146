/*
 * Names the ids of the fixture module's strings, dialogs, controls, menus and binary resources,
 * grouped by kind, plus the dialog font face. A few values are used as plain numbers rather than
 * as ids.
 */
#pragma once
// Ids of the test resource module; read by both the resource source and the test.

#define IDS_GREETING      100
#define IDS_ESCAPES       101
// Written in hex but equal to 102, which sits between its neighbours.
#define IDS_UNICODE       0x66
#define IDS_EMPTY         103
#define IDS_QUOTES        104
#define IDS_LAST          65535

#define IDD_MAIN          200
#define IDD_PLAIN         201
// Negative, and used as a control's x coordinate rather than as an id.
#define IDC_OFFSET        -7
#define IDC_NAME          1001
#define IDC_OPTION        1002
#define IDC_PICTURE       1003
#define IDC_METER         1004
#define IDC_LIST          1005
#define IDC_PROGRESS      1006

#define IDM_TRAY          300
#define IDM_OPEN          3001
#define IDM_SOUND         3002
#define IDM_INK           3003
#define IDM_DEEP          3004
#define IDM_EXIT          3005

#define IDB_PICTURE       400
#define IDI_PICTURE       401
#define IDW_SOUND         402
#define IDR_FILE          403
#define IDR_INLINE        404
#define IDR_EMPTY         405

#define FIXTURE_FONT      "MS Shell Dlg"
