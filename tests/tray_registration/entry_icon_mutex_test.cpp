#include <gtest/gtest.h>

#include <optional>

#include "platform/kernel/named_mutex.h"
#include "tray_registration/entry_icon_mutex.h"

namespace vqr {
namespace {

TEST(EntryIconMutex, AnOpenDialogOfThePrinterIsSeenWhileItsObjectExists) {
    // Names that a lock-file name must carry whole: blanks, a server path, quotes and slashes.
    for (const char* pszPrinter : {"VQR Inkjet 1", "\\\\server\\VQR Inkjet 2", "a/b \"c\""}) {
        SCOPED_TRACE(pszPrinter);
        EXPECT_FALSE(MultiEntryIconDlgCheck(pszPrinter));
        {
            std::optional<platform::NamedMutex> hDialog = platform::NamedMutex::create(
                "ENTRY_ICON_DLG_MUOBJNAME_" + std::string(pszPrinter));
            ASSERT_TRUE(hDialog);
            EXPECT_TRUE(MultiEntryIconDlgCheck(pszPrinter));
            EXPECT_FALSE(MultiEntryIconDlgCheck("VQR Inkjet 3")) << "another printer's dialog does not count";
            // The check only looks: it leaves nothing behind that outlives the dialog.
            EXPECT_TRUE(MultiEntryIconDlgCheck(pszPrinter));
        }
        EXPECT_FALSE(MultiEntryIconDlgCheck(pszPrinter));
    }
}

}  // namespace
}  // namespace vqr
