// Allocation that never returns null: running out of memory ends the program with
// "Fatal error: Insufficient memory." (exit status 255).
#pragma once

#include <stddef.h>

// size must not be 0 (an internal error).
void *AllocMem(size_t size);

// A new size of 0 releases the block and then ends the program as out of memory.
void *ReallocMem(void *block, size_t size);

// Accepts a null block.
void FreeMem(void *block);

// Ends the program with "Fatal error: Insufficient memory.".
[[noreturn]] void OutOfMemory();

// AllocMem for count elements of type T; a count whose byte size does not fit ends the program as
// out of memory.
template <typename T>
T *AllocArray(size_t count) {
  if (count > static_cast<size_t>(-1) / sizeof(T)) OutOfMemory();
  return static_cast<T *>(AllocMem(count * sizeof(T)));
}
