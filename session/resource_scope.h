#pragma once
// The resource module an export loaded, made the one dialogs and strings come from for the
// export's run; nothing points at it once the export returns.
#include "foundation/dialog/dialog_base.h"
#include "platform/resource/module.h"
#include "session/library_state.h"

namespace vqr {

class ResourceScope {
public:
    explicit ResourceScope(const platform::res::ResourceModule& cResource) {
        GetLibraryState().m_pResourceInstance = &cResource;
        SetResourceModule(&cResource);
    }
    ~ResourceScope() {
        LibraryState& cState = GetLibraryState();
        cState.m_pResourceInstance = nullptr;
        cState.m_pResourceOverride = nullptr;
        SetResourceModule(nullptr);
    }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
};

}  // namespace vqr
