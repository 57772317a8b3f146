#pragma once
// The preferences dialogs' context help: which help topic belongs to which control.
#include <optional>

namespace vqr {

struct HELPTOPIC {
    int iCtrlId;  // 0 ends a table
    int iTopic;
};

// The dialog's help context and the tables of both pages (searched in order, first match wins).
inline constexpr int HELP_CONTEXT_PREFERENCES = 0x3000;
extern const HELPTOPIC g_EnvHelpTable[];
extern const HELPTOPIC g_EnvHelpTable2[];
// Controls whose area gives a topic to a click on no listed control (tested in order, the last
// that holds wins).
extern const HELPTOPIC g_EnvHelpArea[];
extern const HELPTOPIC g_EnvHelpArea2[];

// The topic of a control; nullopt when the table has none.
std::optional<int> FindHelpTopic(const HELPTOPIC* pTable, int iCtrlId);

}  // namespace vqr
