#pragma once
// What classification needs to know about the monitored printer and its model. The monitoring
// session fills it from the printer information record and the model's data file; status objects
// keep a shared reference, so the resource module lives as long as any status that reads from it.
#include <memory>
#include <string>

#include "platform/resource/module.h"

namespace vqr {

struct StatusSession {
    std::string strPrinterName;
    std::string strDriverName;
    std::string strPortName;
    std::string strModelID;
    // The model's data file: one section per model and per user-interface language.
    std::string strDataFile;
    // Full path of the maintenance utility module; empty when the model has none.
    std::string strUtilityModule;
    // The current resource module; null loads nothing (every text is empty).
    std::shared_ptr<const platform::res::ResourceModule> pResource;
    int iInkColorNum = 4;   // "INKCOLORNUM" of the model
    int iSetupUtility = 0;  // "SetupUtility" of the model
};

}  // namespace vqr
