// Powers: pow and its intrinsic forms, real to integer, integer to integer and real to real.
//
// IF@DPOW is the general worker: x^y = e^(y*ln x) with the workers IF@DLOG and IF@DEXP, except that an
// integral exponent that fits in 32 bits is served by repeated squaring once L = y*ln|x| has shown the
// result to be in range. The special cases are tested in this order: zero base, the split of y,
// negative base, range of L. |L| above ln of the largest double is an overflow report when L > 0 and a
// silent +0.0 with ERANGE when L < 0 (whatever the sign of the true result). A power that still comes
// out infinite from finite operands (L at the limit) gets the same overflow report; a base of magnitude
// 1 to an infinite power is 1.0 (L would be 0 * infinity).
//
// The zero and sign tests look at the upper half of a double: +0.0 and the positive values below
// 2^-1042 are zero, every value with the sign set (-0.0 too) is negative.
//
// The squaring loop (IF@PowXI, and IF@DPOWI without an x87) and IF@IPOW make no range checks: doubles
// overflow to infinity or underflow to zero, 32-bit integer products wrap around. The loops count the
// exponent's magnitude as an unsigned 32-bit number, so n = -2^31 gives the true power (1/x)^(2^31):
// 1.0 for a base of 1 or -1, 0.0 for |x| > 1, +infinity for 0 < |x| < 1.
#include <stdint.h>

#include "bits.h"
#include "decompose.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "runtime_services.h"

using numerics::High;

namespace {

using numerics::D;

// 709.782712893384 = ln of the largest double
constexpr double kPowOverflowLimit = D(0x40862E42FEFA39EF);

constexpr MathErrorCode kPowZeroToNegative = 0x8047;  // FUNC_POW | M_DOMAIN | V_HUGEVAL
constexpr MathErrorCode kPowZeroToZero = 0x4047;      // FUNC_POW | M_DOMAIN | V_ONE
constexpr MathErrorCode kPowDomain = 0x2047;          // FUNC_POW | M_DOMAIN | V_ZERO
constexpr MathErrorCode kPowOverflow = 0x8107;        // FUNC_POW | M_OVERFLOW | V_HUGEVAL
constexpr MathErrorCode kPowNegOverflow = 0x1107;     // FUNC_POW | M_OVERFLOW | V_NEG_HUGEVAL
constexpr MathErrorCode kDpowiDomain = 0x204F;        // FUNC_DPOWI | M_DOMAIN | V_ZERO
constexpr MathErrorCode kIpowDomain = 0x404E;         // FUNC_IPOW | M_DOMAIN | V_ONE

// The runtime's double-to-integer conversion: truncation, -2^31 for a value outside the 32-bit range
// (a NaN included).
inline int32_t ToInt32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return INT32_MIN;
}

// True when the integral double v is odd; every double of magnitude 2^53 or more is even.
inline bool IsOdd(double v) {
  double half;
  return numerics::Modf(v * 0.5, &half) != 0;
}

// x^|n| counted as an unsigned magnitude (see the file's head for n = -2^31).
double SquaringLoop(double x, int n) {
  uint32_t m = static_cast<uint32_t>(n);
  if (n < 0) {
    x = 1.0 / x;
    m = 0u - m;
  }
  double r = 1.0;
  while (m > 0) {
    if (m & 1) {
      r = r * x;
      m = m - 1;
    } else {
      x = x * x;
      m = m / 2;
    }
  }
  return r;
}

// IF@PowXI, and IF@DPOWI without an x87.
double PowerByInteger(double x, int n) {
  if (High(x) == 0) {
    if (n > 0) return 0.0;
    const double exponent = n;
    return numerics::Report(kDpowiDomain, x, exponent);
  }
  return SquaringLoop(x, n);
}

}  // namespace

extern "C" {

double nm_IF_DPOW(double x, double y) {
  if (High(x) == 0) {
    if (High(y) < 0) return numerics::Report(kPowZeroToNegative, x, y);
    if (High(y) > 0) return x;
    return numerics::Report(kPowZeroToZero, x, y);
  }

  double whole;
  const double fraction = numerics::Modf(y, &whole);
  int32_t n = ToInt32(whole);

  bool negative = false;
  if (High(x) < 0) {
    if (fraction != 0) return numerics::Report(kPowDomain, x, y);
    x = numerics::Opaque(-x);
    // The parity of an integral part beyond 32 bits (n = -2^31) comes from the part itself.
    negative = n != INT32_MIN ? (n & 1) != 0 : IsOdd(whole);
  }

  // A base of magnitude 1 to an infinite power: L would be 0 * infinity, a NaN.
  if (x == 1.0 && numerics::IsInfinite(y)) return 1.0;

  const MathErrorCode overflow = negative ? kPowNegOverflow : kPowOverflow;
  const double l = nm_IF_DLOG(x) * y;
  if (numerics::Fabs(l) > kPowOverflowLimit) {
    if (High(l) < 0) {
      __set_ERANGE();
      return 0.0;
    }
    return numerics::Report(overflow, x, y);
  }

  const double base = x;
  double r;
  if (fraction != 0 || n == INT32_MIN) {
    r = nm_IF_DEXP(l);
  } else {
    if (n < 0) {
      n = -n;
      x = 1.0 / x;
    }
    if (n == 1) {
      r = x;
    } else {
      r = 1.0;
      while (n != 0) {
        if (n & 1) r = r * x;
        x = x * x;
        n = n >> 1;
      }
    }
  }
  // L at the limit itself can still give an infinite power (2^1024 from a logarithm rounded down):
  // the same report as the range test's.
  if (numerics::IsInfinite(r) && !numerics::IsInfinite(base) && !numerics::IsInfinite(y)) return numerics::Report(overflow, base, y);
  return negative ? -r : r;
}

double nm_pow(double x, double y) { return nm_IF_DPOW(x, y); }

float nm_IF_POW(float x, float y) { return static_cast<float>(nm_IF_DPOW(x, y)); }

double nm_IF_DPOWI(double x, int n) { return __real87 ? nm_IF_DPOW(x, n) : PowerByInteger(x, n); }

float nm_IF_POWI(float x, int n) { return static_cast<float>(nm_IF_DPOWI(x, n)); }

double nm_IF_PowXI(double x, int n) { return PowerByInteger(x, n); }

// Products wrap around in 32 bits (unsigned arithmetic, so without undefined behaviour).
int nm_IF_IPOW(int i, int n) {
  if (i == 0) {
    if (n > 0) return 0;
    const double zero = 0.0;
    return ToInt32(numerics::Report(kIpowDomain, zero));
  }
  if (n < 0) {
    if (i == 1) return 1;
    if (i == -1) return (n & 1) ? -1 : 1;
    return 0;
  }
  uint32_t r = 1, base = static_cast<uint32_t>(i);
  while (n > 0) {
    if (n & 1) {
      n = n - 1;
      r = r * base;
    } else {
      n = n / 2;
      base = base * base;
    }
  }
  return static_cast<int32_t>(r);
}

double nm_IF_PowRR(double x, double y) {
  if (High(x) < 0 || (High(x) == 0 && High(y) <= 0)) return numerics::Report(kPowDomain, x, y);
  return nm_IF_DPOW(x, y);
}

}  // extern "C"
