// Complex powers of the Fortran interface: a complex base raised to an integer power, for the C8, C16
// and C32 kinds (C32 has the double format and shares the C16 implementations).
//
// Integer power: a negative exponent first replaces the base by its reciprocal (a* / |a|^2, the sum of
// squares formed directly); then the result is built by repeated squaring, one complex product for each
// set bit of the exponent, all in the component precision. The magnitude of the exponent is taken as an
// unsigned 32-bit value, so n = -2^31 raises the reciprocal to 2^31. The products overflow and underflow
// silently; the reciprocal of a base whose sum of squares underflows is infinite or NaN.
//
// Zero base: the double forms take a base as zero when the upper halves of both parts are zero (+0, or
// positive below 2^-1042; -0 is not zero), the float forms when both parts are encoded as all-zero bits.
// A zero base with an exponent of 0 or less is a domain error of pow, reported through the complex
// reporters (message line only: no handler, no errno) with the substitute (0, 0); so 0^0 is reported.
#include "bits.h"
#include "numerics_impl.h"

namespace {

using numerics::Bits;
using numerics::High;

constexpr MathErrorCode kPowDomain = FUNC_POW | M_DOMAIN | V_ZERO;  // 0x2047

bool IsZeroBase(ComplexDouble a) { return High(a.re) == 0 && High(a.im) == 0; }
bool IsZeroBase(ComplexFloat a) { return Bits(a.re) == 0 && Bits(a.im) == 0; }

ComplexDouble ReportZeroBase(const ComplexDouble *a, const ComplexDouble *b) {
  return nm___qmath2err(kPowDomain, a, b);
}
ComplexFloat ReportZeroBase(const ComplexFloat *a, const ComplexFloat *b) {
  return nm___zmath2err(kPowDomain, a, b);
}

template <class Complex>
Complex IntegerPower(Complex a, int n) {
  using Part = decltype(Complex::re);
  if (IsZeroBase(a)) {
    if (n > 0) return Complex{0, 0};
    const Complex exponent{static_cast<Part>(n), 0};
    return ReportZeroBase(&a, &exponent);
  }
  uint32_t k = static_cast<uint32_t>(n);
  if (n < 0) {
    const Part d = a.re * a.re + a.im * a.im;
    a = Complex{a.re / d, (-a.im) / d};
    k = 0u - k;
  }
  Complex r{1, 0};
  while (k > 0) {
    if (k & 1) {
      r = Complex{r.re * a.re - r.im * a.im, r.re * a.im + r.im * a.re};
      --k;
    } else {
      a = Complex{a.re * a.re - a.im * a.im, (a.re * 2) * a.im};
      k /= 2;
    }
  }
  return r;
}

}  // namespace

extern "C" {

ComplexFloat *nm_IF_C8PowI(ComplexFloat *result, ComplexFloat a, int n) {
  *result = IntegerPower(a, n);
  return result;
}

ComplexDouble *nm_IF_C16PowI(ComplexDouble *result, ComplexDouble a, int n) {
  *result = IntegerPower(a, n);
  return result;
}

}  // extern "C"
