// The --dump file: one JSON document with the state of a run (see dumpState for the layout).
#pragma once

#include <string>

namespace host {

class Session;

// The document for the state now. Same state, same bytes: no addresses, no wall-clock time, and
// every list in a defined order.
std::string dumpState(Session& session);

}  // namespace host
