// The sine and the cosine of one argument together, for callers that need both (the Bessel functions'
// phase).
#pragma once

namespace numerics {

// *sine = IF@DSIN(x) and *cosine = IF@DCOS(x), the same values, reports and x87 state as the two calls
// made in that order (the sine first when sine_first). On the software path, when neither would report
// (|x| < 2^27), one reduction and one evaluation of both series serve the two.
void SinCos(double x, bool sine_first, double *sine, double *cosine);

}  // namespace numerics
