/*
 * Looks up button and system-menu labels by id in a fixed table and takes the German or the
 * English column by the user's default language, which is read again on every call.
 */
#include "platform/ui/system_texts.h"

#include "platform/core/user_language.h"
#include "platform/ui/menu.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {
namespace {

struct SystemText {
    int id;
    const char* english;
    const char* german;
};
// Both id sets share one table and the search returns the first matching row, so an SC_ value
// equal to one of IDOK ... IDNO would always get the earlier label.
constexpr SystemText kSystemTexts[] = {
    {IDOK, "OK", "OK"},
    {IDCANCEL, "Cancel", "Abbrechen"},
    {IDABORT, "&Abort", "&Abbrechen"},
    {IDRETRY, "&Retry", "&Wiederholen"},
    {IDIGNORE, "&Ignore", "&Ignorieren"},
    {IDYES, "&Yes", "&Ja"},
    {IDNO, "&No", "&Nein"},
    {static_cast<int>(SC_RESTORE), "&Restore", "&Wiederherstellen"},
    {static_cast<int>(SC_MOVE), "&Move", "&Verschieben"},
    {static_cast<int>(SC_SIZE), "&Size", "&Größe ändern"},
    {static_cast<int>(SC_MINIMIZE), "Mi&nimize", "Mi&nimieren"},
    {static_cast<int>(SC_MAXIMIZE), "Ma&ximize", "Ma&ximieren"},
    {static_cast<int>(SC_CLOSE), "&Close", "&Schließen"},
};

}  // namespace

std::string system_text(int id) {
    const bool german = primary_lang_id(user_default_lang_id()) == kPrimaryLangGerman;
    for (const SystemText& t : kSystemTexts) {
        if (t.id == id) return german ? t.german : t.english;
    }
    // An id not in the table gives an empty string in either language.
    return {};
}

}  // namespace vqr::platform::ui
