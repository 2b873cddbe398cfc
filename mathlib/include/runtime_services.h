// The services the math library takes from the C runtime (the runtime stand-in in this project), with the
// library's typed view of the ones that carry an ExtendedReal.
#pragma once

#include "cruntime.h"
#include "numerics_types.h"

inline void ZBufToExtended(const char *digits, ExtendedReal *out) { __ZBuf2LD(digits, out); }
