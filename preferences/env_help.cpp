/*
 * Defines the context-help tables of the two preference pages and the area tables used for clicks
 * that land on no listed control, along with the lookup over them. Every table ends in a {0, 0}
 * row, which is what stops FindHelpTopic. The second page's tables repeat the first page's rows
 * and add rows for the controls only that page has.
 */
#include "preferences/env_help.h"

#include "resources/include/prefs_ids.h"

namespace vqr {

const HELPTOPIC g_EnvHelpTable[] = {
    {IDD_VQRENV, 0x3000},      {IDC_NTFY_GROUP, 0x3005},   {IDC_NTFY_LIST, 0x3005},
    {IDC_SOUND_ICON, 0x3005},  {IDC_SOUND_CHECK, 0x3005},  {IDC_NTFY_LABEL, 0x3005},
    {IDC_TRAY_GROUP, 0x3010},  {IDC_TRAY_ICON, 0x3010},    {IDC_TRAY_STYLE1, 0x3010},
    {IDC_TRAY_CHECK, 0x3010},  {IDC_TRAY_PICTURE, 0x3010}, {IDC_TRAY_STYLE2, 0x3010},
    {IDC_TRAY_STYLE3, 0x3010}, {IDC_SHARED_CHECK, 0x3015}, {0, 0},
};

const HELPTOPIC g_EnvHelpTable2[] = {
    {IDD_VQRENV2, 0x3000},         {IDC_NTFY_GROUP, 0x3005},    {IDC_NTFY_LIST, 0x3005},
    {IDC_SOUND_ICON, 0x3005},      {IDC_SOUND_CHECK, 0x3005},   {IDC_NTFY_LABEL, 0x3005},
    {IDC_TRAY_GROUP, 0x3010},      {IDC_TRAY_ICON, 0x3010},     {IDC_TRAY_STYLE1, 0x3010},
    {IDC_TRAY_CHECK, 0x3010},      {IDC_TRAY_PICTURE, 0x3010},  {IDC_TRAY_STYLE2, 0x3010},
    {IDC_TRAY_STYLE3, 0x3010},     {IDC_SHARED_CHECK, 0x3015},  {IDC_IO_POPUP_CHECK, 0x3020},
    {IDC_IO_BANNER_CHECK, 0x3025}, {IDC_PACKAGE_CHECK, 0x3020}, {0, 0},
};

const HELPTOPIC g_EnvHelpArea[] = {
    {IDC_NTFY_GROUP, 0x3005},
    {IDC_TRAY_GROUP, 0x3010},
    {0, 0},
};

const HELPTOPIC g_EnvHelpArea2[] = {
    {IDC_NTFY_GROUP, 0x3005},
    {IDC_TRAY_GROUP, 0x3010},
    {IDC_IO_BANNER_CHECK, 0x3025},
    {0, 0},
};

// Scans linearly up to the terminating row and returns the topic of the first row matching
// iCtrlId; for example, IDC_NTFY_LIST in g_EnvHelpTable gives 0x3005. An id of 0 can never match.
// pTable must point to a terminated table.
std::optional<int> FindHelpTopic(const HELPTOPIC* pTable, int iCtrlId) {
    for (const HELPTOPIC* pRow = pTable; pRow->iCtrlId != 0; ++pRow)
        if (pRow->iCtrlId == iCtrlId) return pRow->iTopic;
    return std::nullopt;
}

}  // namespace vqr
