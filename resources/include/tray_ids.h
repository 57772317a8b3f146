// Resource ids of the tray program: its menu, its icons and the extra items' texts and pictures
// (the extra items take the ids of their commands).
#pragma once

#define IDR_TRAY_MENU           801
#define IDM_TRAY_STATUS         900
#define IDM_TRAY_PREFERENCES    901
#define IDI_TRAY_BLUE           700
#define IDI_TRAY_GREEN          701
#define IDI_TRAY_ORANGE         702
#define IDM_TRAY_NOZZLE_CHECK   920
#define IDM_TRAY_HEAD_CLEANING  921
#define IDM_TRAY_HEAD_ALIGNMENT 922
#define IDM_TRAY_AUTO_CLEANING  923
#define IDM_TRAY_DRIVER_UPDATE  925
#define IDM_TRAY_INK_ORDER      930
#define IDM_TRAY_SUPPORT_WEB    950
