#pragma once
// CGoKalmoUrl: asks the driver's URL-redirection module (named by the driver's data file) for the
// address of a category and the printer's model.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

// Results of the address lookups: copied, no address, the caller's buffer is too small.
inline constexpr int GK_RES_OK = 0;
inline constexpr int GK_RES_NONE = 1;
inline constexpr int GK_RES_SMALL = 2;

// The marker a configured address holds when the module is to be asked (compared exactly).
inline constexpr const char* GK_MARKER = "GOKALMO";

// Copies an address into the caller's buffer under the size protocol: *pnSize counts bytes, on
// entry the buffer's size, on return the size the address needs (2 x length + 2); GK_RES_OK when
// it was copied with its terminator, GK_RES_SMALL (nothing copied) when it does not fit.
int CopyUrlToBuffer(const std::u16string& strUrl, char16_t* pBuffer, std::uint32_t* pnSize);

class CGoKalmoUrl {
public:
    // Reads the printer's driver information and model name; without them the object answers
    // GK_RES_NONE to every question.
    explicit CGoKalmoUrl(std::string_view strPrinter);

    // The module's address for the category (pAdditional: the additional text, or null for none),
    // copied under the size protocol of CopyUrlToBuffer; GK_RES_NONE when there is none.
    int GetGoKalmoUrl(char16_t* pBuffer, const std::u16string* pAdditional, int iCategory, std::uint32_t* pnSize);

    // The module's path: the data file's folder and "GoKalmoModuleI32", else "GoKalmoModuleI";
    // empty when neither names a plain file.
    std::string GetModulePath() const;

private:
    bool ReadModelName();

    std::string m_strPrinterName;
    std::string m_strModelName;
    std::string m_strDataFile;
    std::string m_strDriverName;
    std::vector<char16_t> m_LastUrl;  // the last address, with its terminator
};

}  // namespace vqr
