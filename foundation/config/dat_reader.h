#pragma once
// DatReader: answers questions about a driver's key ("Software\\KALMO\\VQR3\\Driver\\" + driver
// name) from the driver's install data file, without touching the registry. Every call finds,
// reads and parses the file anew; nothing is cached between calls.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

// Whose install data file answers: a printer's (through its driver) or a driver's by name.
struct DatSource {
    enum Kind { PRINTER, DRIVER };
    Kind m_eKind;
    std::string m_strName;

    static DatSource Printer(std::string_view strPrinter) { return {PRINTER, std::string(strPrinter)}; }
    static DatSource Driver(std::string_view strDriver) { return {DRIVER, std::string(strDriver)}; }
    // The printer when one is given, else the driver.
    static DatSource Of(std::string_view strPrinter, std::string_view strDriver) {
        return strPrinter.empty() ? Driver(strDriver) : Printer(strPrinter);
    }
};

// The install data file of the source's driver: the driver directory + "/" + the data file's
// "SADatI" (a plain file name; anything with a folder part is refused). nullopt when the printer
// or driver is unknown or the value is missing.
std::optional<std::filesystem::path> FindInstallDataFile(const DatSource& source);

// The directory that the macro "SYSTEMDIR" stands for: <root>/System32.
std::string GetSystemDirectory();

class DatReader {
public:
    // GetPrivateRegString: the string entry, or empty when not found.
    std::string GetPrivateRegString(const DatSource& source, std::string_view strKeyPath, std::string_view strValueName);
    // GetPrivateRegDword: the DWORD entry, or 0xFFFFFFFF when not found or not a DWORD entry.
    std::uint32_t GetPrivateRegDword(const DatSource& source, std::string_view strKeyPath,
                                     std::string_view strValueName);

    // Parses install data text whose "DRIVERDIR" is `strDriverDir`; replaces the lists. True when
    // both the path list and the entry list hold at least one entry; otherwise every lookup fails.
    bool Load(std::string_view strText, std::string_view strDriverDir);
    // Lookups in what Load kept: nullopt when not found or of the other type.
    std::optional<std::string> FindString(std::string_view strKeyPath, std::string_view strValueName) const;
    std::optional<std::uint32_t> FindDword(std::string_view strKeyPath, std::string_view strValueName) const;

private:
    struct RegPath {
        std::string m_strAlias;
        std::string m_strPath;  // the text after "HKEY_LOCAL_MACHINE\\"
    };
    struct RegEnter {
        std::string m_strAlias;
        std::string m_strValueName;
        bool m_bString;
        std::string m_strText;
        std::uint32_t m_dwValue;
    };

    bool LoadSource(const DatSource& source);
    std::optional<RegEnter> Find(std::string_view strKeyPath, std::string_view strValueName) const;

    mutable std::mutex m_csRegPath;
    mutable std::mutex m_csRegEnter;
    std::vector<RegPath> m_aRegPath;
    std::vector<RegEnter> m_aRegEnter;
};

}  // namespace vqr
