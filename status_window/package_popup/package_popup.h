#pragma once
// CallPackagePopUp: the driver's programs ask, for one ink running low or out, to show the
// package pop-up. It runs once per printer and ink across processes (the ink's mutex, shared with
// the ink monitor program), not when the user switched the pop-ups off, and in the version the
// resource module and the shop settings allow.
#include <string>

namespace vqr {

// The six texts of the call: printer, driver, port, model ID, the ink's number ("01") and state
// ("L" low, "LH" second low level, anything else out of ink).
struct PACKAGECALL {
    std::string strPrinter;
    std::string strDriver;
    std::string strPort;
    std::string strModelID;
    std::string strInkNumber;
    std::string strInkStatus;
};

// The state text of the window: version 2 tells "Low", "Low2" and "End", version 1 "Low" and "End".
std::string PackageStateText(const std::string& strInkStatus, bool bVersion2);

// The shop's site number: "SiteNo" of section "ShopInfo" of the shop data file under the common
// application data folder, else HKLM's "SiteNo", else the profile's "VendixJpSiteNum" of the model.
std::string GetShopSiteNo(const std::string& strProfile, const std::string& strModelID);

// Shows the pop-up when due; returns when it closed or when nothing is shown.
void CallPackagePopUp(const PACKAGECALL& call);

}  // namespace vqr
