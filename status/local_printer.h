#pragma once
// Whether the session's printer is attached locally: a command channel 0x10000005 (send and
// receive) can be selected for it and its mode lacks the network bit.
#include "status/status_session.h"

namespace vqr {

// The printer is named by its spooler name, or by its port when the name is empty.
bool IsLocalPrinter(const StatusSession& session);

}  // namespace vqr
