#pragma once
// CCheckBid: which generation (1-4) of the link library a printer's driver binds, and whether the
// library's monitoring agent allows monitoring of the printer.
#include <string>
#include <string_view>

namespace vqr {

class CCheckBid {
public:
    // Runs JudgementBiDirectionalModule.
    CCheckBid(std::string_view strDriver, std::string_view strPrinter);
    virtual ~CCheckBid();

    void JudgementBiDirectionalModule(std::string_view strDriver, std::string_view strPrinter);
    int GetGeneration() const { return m_iGeneration; }
    bool IsMonitoringAllowed() const;

private:
    int m_iGeneration = 1;
    std::string m_strDriverName;
    std::string m_strPrinterName;
};

// The link library generation the driver's "TWAPI_VERSION" names (4 for 4 and above), or 0 when
// the value is missing or 0.
int ReadTwapiVersionGeneration(std::string_view strDriver, std::string_view strPrinter);

}  // namespace vqr
