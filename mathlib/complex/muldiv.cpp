// Complex multiplication and division for the three complex kinds of the Fortran interface, and the
// modulus of a double complex value.
//
// Every complex intrinsic takes its complex arguments by value, writes a complex result into the area
// whose address the caller passes first, and returns that address. The C32 kind has the double format,
// so its entry points share the C16 implementations.
//
// Multiplication is the textbook formula with each product and sum rounded to the component precision:
// no scaling, no recovery of infinities from NaN results.
//
// Division is Smith's method arranged around the part of larger magnitude: when |b.im| < |b.re| both
// operands are first multiplied by i (a quarter-turn, which leaves the quotient unchanged), so that the
// larger part of b always stands in the imaginary position. The magnitudes are compared in double, the
// rest runs in the component precision. A zero divisor is not tested: (0, 0) gives what 0/0 gives.
//
// The modulus scales by the larger part, x*sqrt(1 + (y/x)^2), so that it overflows only when the
// modulus itself does. Two infinite parts give NaN (inf/inf); a y whose upper half is zero (+0, or
// positive below 2^-1042) with x <= y gives x.

// The complex values arrive as separate registers; packing them into vector registers (the SLP
// vectorizer) goes through the stack and costs several times the arithmetic, so mathlib/CMakeLists.txt
// turns it off for this file.

#include "bits.h"
#include "numerics_impl.h"

namespace {

template <class Complex>
Complex Multiply(Complex a, Complex b) {
  const auto p = a.re * b.re, q = a.im * b.im;
  const auto s = a.im * b.re, t = a.re * b.im;
  return Complex{p - q, s + t};
}

template <class Complex>
Complex Divide(Complex a, Complex b) {
  if (__builtin_fabs(static_cast<double>(b.im)) < __builtin_fabs(static_cast<double>(b.re))) {
    a = Complex{-a.im, a.re};
    b = Complex{-b.im, b.re};
  }
  const auto r = b.re / b.im;
  const auto d = b.re * r + b.im;
  const auto x = a.re / d, y = a.im / d;
  return Complex{x * r + y, y * r - x};
}

}  // namespace

extern "C" {

ComplexFloat *nm_IF_C8Mul(ComplexFloat *result, ComplexFloat a, ComplexFloat b) {
  *result = Multiply(a, b);
  return result;
}

ComplexDouble *nm_IF_C16Mul(ComplexDouble *result, ComplexDouble a, ComplexDouble b) {
  *result = Multiply(a, b);
  return result;
}

ComplexFloat *nm_IF_C8Div(ComplexFloat *result, ComplexFloat a, ComplexFloat b) {
  *result = Divide(a, b);
  return result;
}

ComplexDouble *nm_IF_C16Div(ComplexDouble *result, ComplexDouble a, ComplexDouble b) {
  *result = Divide(a, b);
  return result;
}

double nm_IF_CDABS(ComplexDouble z) {
  const double x = nm_IF_DFABS(z.re), y = nm_IF_DFABS(z.im);
  if (x > y) {
    const double q = y / x;
    return x * nm_IF_DSQRT(1.0 + q * q);
  }
  if (numerics::High(y) == 0) return x;
  const double q = x / y;
  return y * nm_IF_DSQRT(1.0 + q * q);
}

}  // extern "C"
