/*
 * Keeps one process-wide pointer, null until setPlatformHandle() stores another value.
 */
#include "engine/platform.h"

namespace engine {
namespace {
void* handle = nullptr;
}
void setPlatformHandle(void* javaVirtualMachine) { handle = javaVirtualMachine; }
void* platformHandle() { return handle; }
}  // namespace engine
