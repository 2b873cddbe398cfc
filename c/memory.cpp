// The memory wrappers (see memory.h).
#include "memory.h"

#include <stdlib.h>

#include "diagnostics.h"

void OutOfMemory() { FatalError("Insufficient memory."); }

void *AllocMem(size_t size) {
  if (size == 0) InternalError(47, "..\\..\\c\\memory");
  void *block = malloc(size);
  if (block == nullptr) OutOfMemory();
  return block;
}

void *ReallocMem(void *block, size_t size) {
  // The C runtime releases the block and yields null for a new size of 0; done here explicitly
  // so that every C library behaves alike.
  if (size == 0) {
    free(block);
    OutOfMemory();
  }
  void *moved = realloc(block, size);
  if (moved == nullptr) OutOfMemory();
  return moved;
}

void FreeMem(void *block) { free(block); }
