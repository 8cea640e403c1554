#pragma once

#include <cstdint>

namespace ravelo {

class CBaseModule;

// How a host program declares one of its modules to the kernel (AddModule)
// and how the module's container is initialised from it.
struct ModuleDescriptor {
    // Creates the module object; called on the module's thread when the
    // kernel initialises the started module.
    using Factory = CBaseModule* (*)();

    uint16_t moduleId = 0;
    // Zero-padded; a name of all 64 characters has no terminator.
    char name[64] = {};
    // 0: the container runs the module on its own worker thread; any other
    // value: the module runs on the host program's thread.
    uint32_t threadFlag = 0;
    Factory factory = nullptr;
};

}  // namespace ravelo
