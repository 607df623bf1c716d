#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// How the program's memory is handed out, set once at the start, and how
// much more of it there is.
namespace platform {

// Tunes the allocator for a program that fills tens of megabytes at its
// start (pictures, panels, the map): large buffers come from the heap and go
// back to it, so a buffer freed and made again reuses pages already there,
// and the heap is backed by large (2 MiB) pages where the system offers them
// on request, so filling it costs one page fault in 512. Call it first thing
// in main; it changes nothing a program computes.
void TuneMemoryForLargeBuffers();

// Makes the pages of a buffer about to be written whole present at once, in
// one call rather than one page fault each; what the buffer holds stays as
// it is. Does nothing where the system cannot.
void PrepareForWriting(void* buffer, size_t bytes);

// The memory this process may still take before it runs short, in bytes:
// what the system has available, less where a limit on the process (its
// address space, its control group) leaves less; -1 when nothing tells.
int64_t FreeMemoryBytes();
// Replaces what FreeMemoryBytes asks (nullptr: the system again), so that a
// test can give a machine of little memory.
void SetFreeMemorySource(std::function<int64_t()> source);

}  // namespace platform
