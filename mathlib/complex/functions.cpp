// The double complex exponential, logarithm, sine, cosine and square root of the Fortran interface.
//
// Each is written on the real double workers, called in a fixed order so that their own error reports
// come in that order; the complex result is formed from whatever they return (their substitutes after a
// report). None of these functions tests its argument or reports anything itself.
//
//   exp(x + iy) = e^x (cos y + i sin y)
#include "numerics_impl.h"

extern "C" {

ComplexDouble *nm_IF_CDEXP(ComplexDouble *result, ComplexDouble z) {
  const double m = nm_IF_DEXP(z.re);
  const double c = nm_IF_DCOS(z.im);
  const double s = nm_IF_DSIN(z.im);
  *result = ComplexDouble{m * c, m * s};
  return result;
}

}  // extern "C"
