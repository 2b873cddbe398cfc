// The reports of the workers, out of line. A worker that passes the address of its argument to a
// reporter must keep the argument in memory and build a stack frame on every call, reported or not;
// calling one of these instead (cold, never inlined) leaves the usual path free to jump straight to the
// kernel or the software path. The reporter sees a copy of the same value, so the record, the message
// and errno are those of a direct report.
#pragma once

#include "numerics_types.h"

namespace numerics {

// __math1err(code, &x).
[[gnu::cold, gnu::noinline]] double Report(MathErrorCode code, double x);
// __math2err(code, &first, &second).
[[gnu::cold, gnu::noinline]] double Report(MathErrorCode code, double first, double second);

}  // namespace numerics
