// NullRenderer is header-only; this unit keeps its vtable in one place.
#include "headless/null_renderer.h"
