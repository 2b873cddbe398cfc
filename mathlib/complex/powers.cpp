// Complex powers of the Fortran interface: a complex base raised to a complex or an integer power, for
// the C8, C16 and C32 kinds (C32 has the double format and shares the C16 implementations).
//
// Complex power: a^b = e^(b log a) with log a = L + iT, L = log|a| (log_modulus.h), T = atan2(a.im, a.re):
// m = e^(L b.re - T b.im), t = L b.im + T b.re, a^b = (m cos t, m sin t). The real workers are called in
// the order log, atan2, exp, cos, sin and report their own problems. The C8 form works in float between
// the workers: each worker gets its argument widened to double and its result is narrowed to float at
// once, except the cosine and sine, which are multiplied by m in double before the narrowing.
//
// Integer power: a negative exponent first replaces the base by its reciprocal (a* / |a|^2, the sum of
// squares formed directly); then the result is built by repeated squaring, one complex product for each
// set bit of the exponent, all in the component precision. The magnitude of the exponent is taken as an
// unsigned 32-bit value, so n = -2^31 raises the reciprocal to 2^31. The products overflow and underflow
// silently; the reciprocal of a base whose sum of squares underflows is infinite or NaN.
//
// Zero base: the double forms take a base as zero when the upper halves of both parts are zero (+0, or
// positive below 2^-1042; -0 is not zero), the float forms when both parts are encoded as all-zero bits.
// Zero to a positive real power (b.im zero by the same test, b.re positive by its upper half read as a
// signed integer, so above 2^-1042 in double) or to a positive integer is (0, 0). Any other exponent is
// a domain error of pow, reported through the complex reporters (message line only: no handler, no
// errno) with the substitute (0, 0); so 0^0 is reported.

// The complex values arrive as separate registers; packing them into vector registers (the SLP
// vectorizer) goes through the stack and costs several times the arithmetic, so mathlib/CMakeLists.txt
// turns it off for this file.

#include "bits.h"
#include "log_modulus.h"
#include "numerics_impl.h"

namespace {

using numerics::Bits;
using numerics::High;

constexpr MathErrorCode kPowDomain = 0x2047;  // FUNC_POW | M_DOMAIN | V_ZERO

bool IsZeroBase(ComplexDouble a) { return High(a.re) == 0 && High(a.im) == 0; }
bool IsZeroBase(ComplexFloat a) { return Bits(a.re) == 0 && Bits(a.im) == 0; }

bool IsPositiveReal(ComplexDouble b) { return High(b.im) == 0 && High(b.re) > 0; }
bool IsPositiveReal(ComplexFloat b) { return Bits(b.im) == 0 && static_cast<int32_t>(Bits(b.re)) > 0; }

ComplexDouble ReportZeroBase(const ComplexDouble *a, const ComplexDouble *b) {
  return nm___qmath2err(kPowDomain, a, b);
}
ComplexFloat ReportZeroBase(const ComplexFloat *a, const ComplexFloat *b) {
  return nm___zmath2err(kPowDomain, a, b);
}

template <class Complex>
Complex ComplexPower(Complex a, Complex b) {
  using Part = decltype(Complex::re);
  if (IsZeroBase(a)) return IsPositiveReal(b) ? Complex{0, 0} : ReportZeroBase(&a, &b);
  const Part log_modulus = numerics::LogModulus(a);
  const Part argument = static_cast<Part>(nm_IF_DATAN2(a.im, a.re));
  const Part m = static_cast<Part>(nm_IF_DEXP(log_modulus * b.re - argument * b.im));
  const Part t = log_modulus * b.im + argument * b.re;
  const double c = nm_IF_DCOS(t);
  const double s = nm_IF_DSIN(t);
  return Complex{static_cast<Part>(m * c), static_cast<Part>(m * s)};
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

ComplexFloat *nm_IF_C8Pow(ComplexFloat *result, ComplexFloat a, ComplexFloat b) {
  *result = ComplexPower(a, b);
  return result;
}

ComplexDouble *nm_IF_C16Pow(ComplexDouble *result, ComplexDouble a, ComplexDouble b) {
  *result = ComplexPower(a, b);
  return result;
}

ComplexFloat *nm_IF_C8PowI(ComplexFloat *result, ComplexFloat a, int n) {
  *result = IntegerPower(a, n);
  return result;
}

ComplexDouble *nm_IF_C16PowI(ComplexDouble *result, ComplexDouble a, int n) {
  *result = IntegerPower(a, n);
  return result;
}

}  // extern "C"
