// Compiled with the engine's own include path and flags: it must fail, because the engine cannot
// see the game's headers (the test around it expects the compiler's "not found" for this include).
#include "state/Data.h"
