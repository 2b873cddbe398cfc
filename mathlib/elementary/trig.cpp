// Sine, cosine and tangent of a double, with their C and intrinsic forms.
//
// IF@DSIN, IF@DCOS and IF@DTAN are the workers. With an x87 they return the kernel's result (__sin87,
// __cos87, __tan87) and check nothing; without one they run __trig_soft below.
//
// Software path:
//   screen    |x| >= 2^31 (every infinity and NaN too) is a total loss of significance (TLOSS, 0.0);
//             2^27 <= |x| < 2^31 gives the computed value with a partial-loss report (PLOSS).
//   reduce    the runtime's __fprem_ by the double nearest pi/4 (slightly below it): x = n*m + r exactly,
//             r with the sign of x; the octant q = n mod 8, moved by two for the cosine, and r reflected
//             (r = m - r) in odd octants.
//   evaluate  truncated Taylor series of sin r and cos r, the number of terms set by the size of r (the
//             skip table): all nine for |r| >= 0.5 (sine to degree 17), three below 2^-8; below 2^-27
//             sin r = r and cos r = 1.
//   combine   the octant picks sin r or cos r and the sign; the tangent divides by the same choice made
//             two octants on (the cosine of x). A denominator that is +0.0, -0.0 or a positive value
//             below 2^-1042 is a pole: ERANGE and +HUGE_VAL or -HUGE_VAL by the numerator's sign, no
//             report to the handler.
// Known limits: the modulus is pi/4 only to double precision, so large arguments lose accuracy as n
// grows (hence the loss reports). Negative arguments in odd octants reflect r into [pi/4, pi/2), where
// the series are evaluated beyond their main range; the results are then less accurate than for
// positive arguments.
#include "bits.h"
#include "decompose.h"
#include "trig.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "poly.h"
#include "runtime_services.h"

using numerics::Bits;
using numerics::High;

namespace {

using numerics::D;

constexpr double kModulus = D(0x3FE921FB54442D18);  // 0.7853981633974483, pi/4 rounded down

// Frexp exponents of x (of r for the tiny case) that select the reports and the tiny case.
constexpr int kTotalLossExponent = 32;    // |x| >= 2^31
constexpr int kPartialLossExponent = 28;  // |x| >= 2^27
constexpr int kTinyExponent = -26;        // |r| < 2^-27 below it

// Taylor coefficients in r*r, highest degree first: sine (-1)^(8-j)/(17-2j)!, cosine (-1)^(8-j)/(16-2j)!.
constexpr double kSin[9] = {
    D(0x3CE952C77030AD4A),  // 2.8114572543455206e-15 = 1/17!
    D(0xBD6AE7F3E733B81F),  // -7.647163731819816e-13 = -1/15!
    D(0x3DE6124613A86D09),  // 1.6059043836821613e-10 = 1/13!
    D(0xBE5AE64567F544E4),  // -2.505210838544172e-08 = -1/11!
    D(0x3EC71DE3A556C734),  // 2.7557319223985893e-06 = 1/9!
    D(0xBF2A01A01A01A01A),  // -0.0001984126984126984 = -1/7!
    D(0x3F81111111111111),  // 0.008333333333333333 = 1/5!
    D(0xBFC5555555555555),  // -0.16666666666666666 = -1/3!
    D(0x3FF0000000000000),  // 1.0
};
constexpr double kCos[9] = {
    D(0x3D2AE7F3E733B81F),  // 4.779477332387385e-14 = 1/16!
    D(0xBDA93974A8C07C9D),  // -1.1470745597729725e-11 = -1/14!
    D(0x3E21EED8EFF8D898),  // 2.08767569878681e-09 = 1/12!
    D(0xBE927E4FB7789F5C),  // -2.755731922398589e-07 = -1/10!
    D(0x3EFA01A01A01A01A),  // 2.48015873015873e-05 = 1/8!
    D(0xBF56C16C16C16C17),  // -0.001388888888888889 = -1/6!
    D(0x3FA5555555555555),  // 0.041666666666666664 = 1/4!
    D(0xBFE0000000000000),  // -0.5 = -1/2!
    D(0x3FF0000000000000),  // 1.0
};

// Leading entries of both tables left out, by k = min(8, max(0, -e)) with e the frexp exponent of r.
constexpr int kSkipped[9] = {0, 1, 2, 3, 4, 4, 5, 5, 6};

// The tables by k with the skipped entries as zeros in front: Horner's rule over all nine entries then
// forms exactly the values of the shortened table (0 * r*r + 0 is +0, and +0 + c is c), in a loop of
// fixed length, where a loop of the skipped length would be mispredicted with every change of size.
// For one series alone this was measured faster on x86_64 only (sine 1.46 -> 1.37 times the system's);
// on i386, where the remainder still goes through the x87, the shortened tables are, and serve there.
#if defined(__x86_64__)
constexpr bool kPaddedSeries = true;
#else
constexpr bool kPaddedSeries = false;
#endif
struct Padded {
  double c[9][9];
  constexpr Padded(const double (&t)[9]) : c() {
    for (int k = 0; k < 9; ++k)
      for (int j = 0; j < 9; ++j) c[k][j] = j < kSkipped[k] ? 0.0 : t[j];
  }
};
constexpr Padded kSinPadded(kSin), kCosPadded(kCos);

// Operation numbers of __trig_soft; they also select the function code of its reports.
enum Operation { kSine = 0, kTangent = 1, kCosine = 2 };
constexpr MathErrorCode kFunction[3] = {FUNC_SIN, FUNC_TAN, FUNC_COS};

// The value of an octant: cos r in octants 1, 2, 5, 6 (mod 8), else sin r; negated in octants 4 to 7.
inline double Octant(unsigned q, double sin_r, double cos_r) {
  const double v = ((q + 1) & 2) ? cos_r : sin_r;
  return (q & 4) ? -v : v;
}

// x = n*m + r by the runtime's remainder (skipped below the modulus): the sine's octant q = n mod 8 (two's
// complement) and r, reflected to m - r in odd octants (moving q by two, as the cosine does, keeps its
// parity, so the cosine's r is the same).
inline double Reduce(double x, unsigned *octant) {
  int quotient_bits = 0;
  double r = x;
  if (!(numerics::Fabs(x) < kModulus)) __fprem_(numerics::InRegister(x), numerics::InRegister(kModulus), &quotient_bits, &r);
  *octant = static_cast<unsigned>(quotient_bits) & 7;
  return (*octant & 1) ? kModulus - r : r;
}

// sin r and cos r from the series the size of r selects: those asked for (the other is 0.0), both side
// by side in one loop when both are.
inline void Series(double r, bool sine, bool cosine, double *sin_r, double *cos_r) {
  int e2;
  numerics::Frexp(r, &e2);
  if (e2 < kTinyExponent) {
    *sin_r = r;
    *cos_r = 1.0;
    return;
  }
  const int k = -e2 < 0 ? 0 : -e2 > 8 ? 8 : -e2;
  const double r2 = r * r;
  const double *c = kCosPadded.c[k], *t = kSinPadded.c[k];
  if (sine && cosine) {
    double a = c[0], b = t[0];
    for (int j = 1; j <= 8; ++j) {
      a = a * r2 + c[j];
      b = b * r2 + t[j];
    }
    *cos_r = a;
    *sin_r = b * r;
  } else if (kPaddedSeries) {
    *cos_r = cosine ? numerics::Horner(r2, c, 8) : 0.0;
    *sin_r = sine ? numerics::Horner(r2, t, 8) * r : 0.0;
  } else {
    const int skipped = kSkipped[k];
    *cos_r = cosine ? numerics::Horner(r2, kCos + skipped, 8 - skipped) : 0.0;
    *sin_r = sine ? numerics::Horner(r2, kSin + skipped, 8 - skipped) * r : 0.0;
  }
}

double __trig_soft(double x, int operation) {
  int e1;
  numerics::Frexp(x, &e1);
  if (e1 >= kTotalLossExponent) return numerics::Report(kFunction[operation] | M_TLOSS | V_ZERO, x);

  unsigned q;
  const double r = Reduce(x, &q);
  if (operation == kCosine) q = (q + 2) & 7;
  const bool cosine = ((q + 1) & 2) != 0;
  double sin_r, cos_r;
  Series(r, operation == kTangent || !cosine, operation == kTangent || cosine, &sin_r, &cos_r);

  double result = Octant(q, sin_r, cos_r);
  if (operation == kTangent) {
    const double denominator = Octant(q + 2, sin_r, cos_r);  // the cosine of x
    // A pole: the upper half of the denominator is zero, or it is -0.0.
    if (High(denominator) == 0 || Bits(denominator) == numerics::kSignBit) {
      __set_ERANGE();
      return High(result) > 0 ? _HugeValue : -_HugeValue;
    }
    result = result / denominator;
  }

  if (e1 >= kPartialLossExponent) return numerics::Report(kFunction[operation] | M_PLOSS, x, result);
  return result;
}

}  // namespace

extern "C" {

double nm_IF_DSIN(double x) { return __real87 ? nm___sin87(x) : __trig_soft(x, kSine); }

double nm_IF_DCOS(double x) { return __real87 ? nm___cos87(x) : __trig_soft(x, kCosine); }

double nm_IF_DTAN(double x) { return __real87 ? nm___tan87(x) : __trig_soft(x, kTangent); }

double nm_sin(double x) { return nm_IF_DSIN(x); }

double nm_cos(double x) { return nm_IF_DCOS(x); }

double nm_tan(double x) { return nm_IF_DTAN(x); }

float nm_IF_SIN(float x) { return static_cast<float>(nm_IF_DSIN(x)); }

float nm_IF_COS(float x) { return static_cast<float>(nm_IF_DCOS(x)); }

float nm_IF_TAN(float x) { return static_cast<float>(nm_IF_DTAN(x)); }

}  // extern "C"

namespace numerics {

void SinCos(double x, bool sine_first, double *sine, double *cosine) {
  int e1;
  Frexp(x, &e1);
  if (__real87 || e1 >= kPartialLossExponent) {  // the kernels, or calls that report: one by one
    if (sine_first) {
      *sine = nm_IF_DSIN(numerics::InRegister(x));
      *cosine = nm_IF_DCOS(numerics::InRegister(x));
    } else {
      *cosine = nm_IF_DCOS(numerics::InRegister(x));
      *sine = nm_IF_DSIN(numerics::InRegister(x));
    }
    return;
  }
  unsigned q;
  const double r = Reduce(x, &q);
  double sin_r, cos_r;
  Series(r, true, true, &sin_r, &cos_r);
  *sine = Octant(q, sin_r, cos_r);
  *cosine = Octant((q + 2) & 7, sin_r, cos_r);
}

}  // namespace numerics
