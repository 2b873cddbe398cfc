// The exponential and the natural, common and binary logarithms, with their C and intrinsic forms.
//
// IF@DEXP and IF@DLOG are the workers: each screens its argument, then takes the x87 kernel when the
// runtime reports an x87 and otherwise its own software path. log10 and log2 screen under their own
// names and scale the natural logarithm by log10(e) or log2(e).
//
// Software exponential: 2^y with y = x*log2(e) split as n + m/16 + g, 0 <= g < 1/16; a rational
// approximation (Q + P)/(Q - P) gives 2^g to full double precision on [0, 1/16), at most four table
// multiplications by 2^(1/16), 2^(1/8), 2^(1/4), 2^(1/2) reach 2^(m/16), and ldexp applies 2^n. ldexp
// has no subnormal results, so the software exponential is +0.0 below about -708.4 (exp(x) < 2^-1022).
// Software logarithm: x = m*2^e with m in [sqrt(1/2), sqrt(2)), z = (m - 1)/(m + 1), ln m = z + z*w*A(w)/B(w)
// with w = z*z, then e*ln(2) added in two parts, the low part first.
//
// The zero and sign tests look at the upper half of the argument: +0.0 and the positive values below
// 2^-1042 count as zero (a singularity of the logarithms), every value with the sign set as negative.
// A NaN given to the exponential is returned unchanged; +infinity and positive NaNs given to the software
// logarithm are returned unchanged (the x87 path does the same by its instructions).
#include "bits.h"
#include "decompose.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "poly.h"
#include "runtime_services.h"

using numerics::High;

namespace {

using numerics::D;

constexpr MathErrorCode kExpOverflow = 0x8104;  // FUNC_EXP | M_OVERFLOW | V_HUGEVAL

constexpr double kTinyLimit = D(0x3CC003C9F368CB40);      // 4.445e-16: exp returns 1.0 below it
constexpr double kOverflowLimit = D(0x40862E42FEFA39EF);  // 709.782712893384 = ln of the largest double
constexpr double kLog2E = D(0x3FF71547652B82FE);          // 1.4426950408889634
constexpr double kLog10E = D(0x3FDBCB7B1526E50E);         // 0.4342944819032518
constexpr double kSqrtHalf = D(0x3FE6A09E667F3BCD);       // 0.7071067811865476
constexpr double kLn2High = D(0x3FE6300000000000);        // 0.693359375 = 355/512, exact
constexpr double kLn2Low = D(0xBF2BD0105C610CA8);         // -0.00021219444005469057

// 2^g on [0, 1/16): (Q + P)/(Q - P) with Q = g^2 + q0, P = g*(p1*g^2 + p0).
constexpr double kExpQ0 = D(0x4034D0534F237E44);  // 20.813771196523035
constexpr double kExpP1 = D(0x3FAD92DE1AC13AF8);  // 0.057761135831801924
constexpr double kExpP0 = D(0x401CDAA0A35CA6DC);  // 7.213503410844819

constexpr double kPowersOfTwo[4] = {
    D(0x3FF0B5586CF9890F),  // 1.0442737824274138 = 2^(1/16)
    D(0x3FF172B83C7D517B),  // 1.0905077326652577 = 2^(1/8)
    D(0x3FF306FE0A31B715),  // 1.189207115002721 = 2^(1/4)
    D(0x3FF6A09E667F3BCD),  // 1.4142135623730951 = 2^(1/2)
};

// ln m = z + z*w*A(w)/B(w), highest degree first.
constexpr double kLogA[3] = {
    D(0xBFE94415B356BD29),  // -0.7895611288749126
    D(0x4030624A2016AFED),  // 16.383943563021536
    D(0xC05007FF12B3B59A),  // -64.12494342374558
};
constexpr double kLogB[4] = {
    D(0x3FF0000000000000),  // 1.0
    D(0xC041D5804B67CE0F),  // -35.66797773903465
    D(0x40738083FA15267E),  // 312.03222091924533
    D(0xC0880BFE9C0D9077),  // -769.4993210849487
};

double SoftExp(double x) {
  const double y = x * kLog2E;
  double whole;
  const double f0 = numerics::Modf(numerics::Fabs(y), &whole);
  int n = static_cast<int>(whole);
  double f = f0;
  if (High(y) < 0) {  // the upper-half sign of y
    n = -n;
    if (f0 != 0) {
      f = 1.0 - f0;
      n = n - 1;
    }
  }
  // f = m/16 + g, 0 <= g < 1/16.
  int m = 0;
  double g = f;
  if (f != 0) {
    double sixteenths;
    const double h = numerics::Modf(numerics::Ldexp(f, 4), &sixteenths);
    m = static_cast<int>(sixteenths);
    g = h != 0 ? numerics::Ldexp(h, -4) : h;
  }
  const double w = g * g;
  const double q = w + kExpQ0;
  const double p = g * (kExpP1 * w + kExpP0);
  double r = (q + p) / (q - p);
  for (int k = 0; k < 4; ++k)
    if (m & (1 << k)) r *= kPowersOfTwo[k];
  return numerics::Ldexp(r, n);
}

double SoftLog(double x) {
  if (High(x) >= 0x7FF00000) return x;  // +infinity, positive NaNs
  int e;
  const double m = numerics::Frexp(x, &e);
  double zn, zd;
  if (m > kSqrtHalf) {
    zn = (m - 0.5) - 0.5;
    zd = m * 0.5 + 0.5;
  } else {
    e = e - 1;
    zn = m - 0.5;
    zd = zn * 0.5 + 0.5;
  }
  const double z = zn / zd;
  const double w = z * z;
  const double r = z + z * w * numerics::Horner(w, kLogA, 2) / numerics::Horner(w, kLogB, 3);
  if (e == 0) return r;
  const double scale = e;
  return (scale * kLn2Low + r) + scale * kLn2High;
}

}  // namespace

extern "C" {

double nm_IF_DEXP(double x) {
  const double a = numerics::Fabs(x);
  if (a < kTinyLimit) return 1.0;
  if (!(a <= kOverflowLimit)) {  // beyond the limit, or a NaN
    if (a != a) return x;
    if (High(x) < 0) return 0.0;  // no report, errno untouched
    return numerics::Report(kExpOverflow, x);
  }
  if (__real87) return nm___exp87(x);
  return SoftExp(x);
}

double nm_exp(double x) { return nm_IF_DEXP(x); }

// Opaque: the widened argument that a NaN returns must be narrowed again (a signalling NaN comes back
// quiet), not taken for the float argument itself.
float nm_IF_EXP(float x) { return static_cast<float>(numerics::Opaque(nm_IF_DEXP(x))); }

double nm_IF_DLOG(double x) {
  if (High(x) <= 0) return nm___log87_err(x, FUNC_LOG);  // 0x108A for a zero upper half, else 0x104A
  if (__real87) return nm___log87(x);
  return SoftLog(x);
}

double nm_log(double x) { return nm_IF_DLOG(x); }

float nm_IF_LOG(float x) { return static_cast<float>(nm_IF_DLOG(x)); }

// log10 and log2 screen their argument themselves, so a bad one is reported under their own name.
double nm_IF_DLOG10(double x) {
  if (High(x) <= 0) return nm___log87_err(x, FUNC_LOG10);  // 0x108B or 0x104B
  return nm_IF_DLOG(numerics::InRegister(x)) * kLog10E;
}

double nm_log10(double x) { return nm_IF_DLOG10(x); }

float nm_IF_LOG10(float x) { return static_cast<float>(nm_IF_DLOG10(x)); }

double nm_log2(double x) {
  if (High(x) <= 0) return nm___log87_err(x, FUNC_LOG2);  // 0x1089 or 0x1049
  return nm_IF_DLOG(numerics::InRegister(x)) * kLog2E;
}

}  // extern "C"
