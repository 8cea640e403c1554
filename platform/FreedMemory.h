#pragma once
// Memory the allocator holds free, handed back to the system.

namespace ravelo::platform {

// After a large drop of what the program holds: the allocator's free pages
// go back to the system, so that the resident set follows what is held.
// Costs a walk over the heap; call it rarely.
void ReturnFreedMemory();

}  // namespace ravelo::platform
