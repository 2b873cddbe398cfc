// The double complex exponential, logarithm, sine, cosine and square root of the Fortran interface.
//
// Each is written on the real double workers, called in a fixed order so that their own error reports
// come in that order; the complex result is formed from whatever they return (their substitutes after a
// report). None of these functions tests its argument or reports anything itself. With z = x + iy:
//
//   exp z  = e^x cos y + i e^x sin y
//   log z  = log|z| + i atan2(y, x)           log|z| as in log_modulus.h; the cut is the negative real
//                                             axis, the imaginary part in the range of IF@DATAN2
//   sin z  = sin x cosh y + i cos x sinh y
//   cos z  = cos x cosh y - i sin x sinh y
//   sqrt z = the root with a real part not negative, cut along the negative real axis:
//            w = sqrt((|x| + |z|) / 2), formed as sqrt(m) sqrt((|x|/m + sqrt(1 + r^2)) / 2) with m the
//            larger of |x|, |y| and r the smaller over m, so |z| itself is never formed; then
//            (w, y / 2w) when x's sign bit is clear, else (y / 2v, v) with v = w carrying y's sign.
//   The square root's first two cases take a part as zero when its upper half is zero (+0, or positive
//   below 2^-1042; -0 is not zero): for y zero the root is real or imaginary, for x zero
//   sqrt(|y|/2) (1 +- i).

// The complex values arrive as separate registers; packing them into vector registers (the SLP
// vectorizer) goes through the stack and costs several times the arithmetic, so mathlib/CMakeLists.txt
// turns it off for this file.

#include "bits.h"
#include "log_modulus.h"
#include "numerics_impl.h"

using numerics::High;

extern "C" {

ComplexDouble *nm_IF_CDEXP(ComplexDouble *result, ComplexDouble z) {
  const double m = nm_IF_DEXP(z.re);
  const double c = nm_IF_DCOS(z.im);
  const double s = nm_IF_DSIN(z.im);
  *result = ComplexDouble{m * c, m * s};
  return result;
}

ComplexDouble *nm_IF_CDLOG(ComplexDouble *result, ComplexDouble z) {
  const double re = numerics::LogModulus(z);
  const double im = nm_IF_DATAN2(z.im, z.re);
  *result = ComplexDouble{re, im};
  return result;
}

ComplexDouble *nm_IF_CDSIN(ComplexDouble *result, ComplexDouble z) {
  const double s = nm_IF_DSIN(z.re);
  const double ch = nm_IF_DCOSH(z.im);
  const double c = nm_IF_DCOS(z.re);
  const double sh = nm_IF_DSINH(z.im);
  *result = ComplexDouble{s * ch, c * sh};
  return result;
}

ComplexDouble *nm_IF_CDCOS(ComplexDouble *result, ComplexDouble z) {
  const double c = nm_IF_DCOS(z.re);
  const double ch = nm_IF_DCOSH(z.im);
  const double s = nm_IF_DSIN(z.re);
  const double sh = nm_IF_DSINH(z.im);
  *result = ComplexDouble{c * ch, (-s) * sh};
  return result;
}

ComplexDouble *nm_IF_CDSQRT(ComplexDouble *result, ComplexDouble z) {
  const double x = z.re, y = z.im;
  if (High(y) == 0) {
    *result = High(x) >= 0 ? ComplexDouble{nm_IF_DSQRT(x), 0.0} : ComplexDouble{0.0, nm_IF_DSQRT(-x)};
    return result;
  }
  if (High(x) == 0) {
    if (High(y) >= 0) {
      const double t = nm_IF_DSQRT(y * 0.5);
      *result = ComplexDouble{t, t};
    } else {
      // Negated before it is scaled: folded into the constant (y x -0.5), a NaN y would keep its sign.
      const double t = nm_IF_DSQRT(numerics::Opaque(-y) * 0.5);
      *result = ComplexDouble{t, -t};
    }
    return result;
  }
  const double a = nm_IF_DFABS(x), b = nm_IF_DFABS(y);
  double w;
  if (a >= b) {
    const double r = b / a;
    const double root_a = nm_IF_DSQRT(a);
    const double scaled_modulus = nm_IF_DSQRT(1.0 + r * r);
    w = root_a * nm_IF_DSQRT((1.0 + scaled_modulus) * 0.5);
  } else {
    const double r = a / b;
    const double root_b = nm_IF_DSQRT(b);
    const double scaled_modulus = nm_IF_DSQRT(1.0 + r * r);
    w = root_b * nm_IF_DSQRT((r + scaled_modulus) * 0.5);
  }
  if (High(x) >= 0) {
    *result = ComplexDouble{w, y / (2.0 * w)};
  } else {
    const double v = High(y) >= 0 ? w : -w;
    *result = ComplexDouble{y / (2.0 * v), v};
  }
  return result;
}

}  // extern "C"
