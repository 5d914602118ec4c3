// The phone platform's virtual-machine handle, stored at library load for later platform calls.
// The desktop host never sets it.
#pragma once

namespace engine {
void setPlatformHandle(void* javaVirtualMachine);
void* platformHandle();
}  // namespace engine
