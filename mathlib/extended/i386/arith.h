// The usual paths of the 80-bit arithmetic on i386 and the entries built on them, for arith.cpp (which
// holds the general paths and defines the exports on these entries): the same conditions and results
// as on x86_64, in 32-bit words. Each is a whole entry written in assembly (entries.cpp, a function
// without a compiler-made frame, taking the cdecl arguments of the pointer entries) that jumps to the
// general path for anything it does not take; the value-level operations call the same entries with
// the addresses of their operands.
#pragma once

#include "../common.h"

namespace numerics::ext80 {

// The entries (entries.cpp): a op b into *r, the result written after the last read of the operands,
// so that it may share storage with one. Hidden on ELF, so that a call from another file of the library
// is a direct one and needs no GOT register (PE has no visibility).
#if defined(__ELF__)
#define NUMERICS_EXT80_ENTRY __attribute__((visibility("hidden")))
#else
#define NUMERICS_EXT80_ENTRY
#endif
NUMERICS_EXT80_ENTRY void AddEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r);
NUMERICS_EXT80_ENTRY void SubtractEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r);
NUMERICS_EXT80_ENTRY void MultiplyEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r);
NUMERICS_EXT80_ENTRY void DivideEntry(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r);
#undef NUMERICS_EXT80_ENTRY

namespace {

// The usual path of addition (subtract false) and subtraction for the value-level operations: the whole
// entry, which takes the general path itself where it must.
inline bool AddUsual(const void *pa, const void *pb, bool subtract, void *r) {
  (subtract ? SubtractEntry : AddEntry)(static_cast<const ExtendedReal *>(pa), static_cast<const ExtendedReal *>(pb),
                                        static_cast<ExtendedReal *>(r));
  return true;
}

// The usual path of multiplication for the value-level operation: the whole entry, as for the addition.
inline bool MultiplyUsual(const void *pa, const void *pb, void *r) {
  MultiplyEntry(static_cast<const ExtendedReal *>(pa), static_cast<const ExtendedReal *>(pb), static_cast<ExtendedReal *>(r));
  return true;
}

// The usual path of division for the value-level operation: the whole entry, as for the addition.
inline bool DivideUsual(const void *pa, const void *pb, void *r) {
  DivideEntry(static_cast<const ExtendedReal *>(pa), static_cast<const ExtendedReal *>(pb), static_cast<ExtendedReal *>(r));
  return true;
}

// The operands of the usual paths: their storage.
inline const void *Operand(const ExtendedReal *p) { return p; }
inline const void *Operand(const Extended &x) { return &x; }

}  // namespace
}  // namespace numerics::ext80
