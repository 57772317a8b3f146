#pragma once
// How the session names its printer to the link library: by printer name, or by port name when
// the printer name is empty.
#include <string>

#include "session/base_info.h"

namespace vqr {

struct LinkName {
    int m_iNameKind;
    std::u16string m_strName;
};

LinkName GetLinkName(const CBaseInfo& cBaseInfo);

}  // namespace vqr
