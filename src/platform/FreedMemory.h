#pragma once

namespace platform {

// Keeps memory the process frees for its next allocations instead of handing
// it back to the system: the software rasteriser takes and frees megabytes a
// frame, and memory given back comes again one page fault at a time.
void keepFreedMemory();

} // namespace platform
