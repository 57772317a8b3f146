/*
 * Keeps one add-in module per process in a mutex-guarded optional. The two public bind functions
 * differ only in the path lookup they hand to BindAddin. The first load that succeeds is kept, so
 * a later bind for another driver or printer answers true without loading anything. GetDriverAddin
 * returns a pointer into that optional, and nothing in this file ever resets it.
 */
#include "session/driver_addin.h"

#include <mutex>
#include <optional>
#include <string>

#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"

namespace vqr {

namespace {

std::mutex g_csAddin;
std::optional<platform::Module> g_cAddin;

// Binds the module `getPath` finds for `strName` (a driver or a printer) unless one is bound.
bool BindAddin(std::string_view strName, int (*getPath)(std::string_view, std::string&)) {
    std::lock_guard lock(g_csAddin);
    if (g_cAddin) return true;
    TraceScope cTrace("BindDriverAddin");
    std::string strPath;
    // A lookup that reports success still fails here when its path names no existing file.
    if (!getPath(strName, strPath) || !platform::file_exists(strPath)) {
        TraceWrite(cTrace, "error : no add-in module for %.*s\n", static_cast<int>(strName.size()), strName.data());
        return false;
    }
    g_cAddin = platform::Module::load(strPath);
    if (!g_cAddin) TraceWrite(cTrace, "error : cannot load %s\n", strPath.c_str());
    return g_cAddin.has_value();
}

}  // namespace

bool BindDriverAddin(std::string_view strDriver) { return BindAddin(strDriver, &GetAddinModulePathOfDriver); }

bool BindDriverAddinOfPrinter(std::string_view strPrinter) {
    return BindAddin(strPrinter, &GetAddinModulePathOfPrinter);
}

const platform::Module* GetDriverAddin() {
    std::lock_guard lock(g_csAddin);
    return g_cAddin ? &*g_cAddin : nullptr;
}

}  // namespace vqr
