// The x87 kernels: sine, cosine, tangent, arctangent, exponential, natural logarithm and square root of a
// double, computed with the x87 instructions themselves. Every intermediate value stays in the 80-bit
// registers under the precision and rounding control of the caller's control word; the result is rounded
// to double once, when it is stored.
//
// Signature: plain C types, double in and double out, the same in both builds.
//
// Method:
//   sine, cosine  FPREM by the 64-bit pi/4 until complete, octant from the quotient bits, r reflected in
//                 odd octants; t = FPTAN(r), s = sqrt(1 + t*t); the result is t/s or 1/s with s negated
//                 in the lower half-period.
//   tangent       FPREM by FLDPI, folded onto [0, pi/4] with a cotangent flag; FPTAN, then t/1 or 1/t.
//   arctangent    FPATAN(|x|, 1) below 1, else pi/2 - FPATAN(1, |x|).
//   exponential   y = x*log2(e), n = floor(y) by FRNDINT and a step down, 2^n * (2^(f/2))^2 with F2XM1
//                 only on [0, 0.5); the control word is left as the caller set it.
//   logarithm     FYL2X with ln 2.   square root  FSQRT.
// The kernels check nothing: callers screen their arguments. Infinities and NaNs behave as the
// instructions make them (the remainder step of sine, cosine and tangent turns them into a NaN; the
// exponential of a NaN is +infinity, its 16-bit store overflowing).
//
// With bit 0 of the runtime's __chipbug set (the FDIV flaw), the final divisions of the sine/cosine and
// tangent kernels, the tangent's FPTAN and both FPATAN uses go through the runtime's guarded operations.
// The sine/cosine FPTAN, the arctangent's pi/2 and the exponential never do.
#include <stdint.h>

#include "numerics_impl.h"
#include "runtime_services.h"

namespace {

// An 80-bit constant as the x87 loads it (FLD m80): significand with its integer bit, then sign/exponent.
struct X87Constant {
  uint64_t significand;
  uint16_t sign_exponent;
};

// pi/4 rounded to nearest (slightly above), and pi/2 likewise.
constexpr X87Constant kX87PiOver4 = {0xC90FDAA22168C235, 0x3FFE};
constexpr X87Constant kX87PiOver2 = {0xC90FDAA22168C235, 0x3FFF};
constexpr int16_t kTwo = 2;  // FIDIV operand for pi/2 = FLDPI / 2

inline long double Load(const X87Constant &c) {
  long double v;
  __asm__("fldt %1" : "=t"(v) : "m"(c));
  return v;
}

inline long double LoadPi() {
  long double v;
  __asm__("fldpi" : "=t"(v));
  return v;
}

inline long double LoadOne() {
  long double v;
  __asm__("fld1" : "=t"(v));
  return v;
}

inline bool Guarded() { return (__chipbug & 1) != 0; }

// FPREM of r by m until the x87 reports the reduction complete (C2 clear). Returns the three low bits of
// the truncated quotient, Q0 + 2*Q1 + 4*Q2, which FPREM leaves in C1, C3 and C0. An infinite or NaN r
// gives a NaN remainder and no quotient: FPREM then clears C1 and C2 but leaves C0 and C3 as the
// caller's last compare set them, so the quotient bits are taken as 0 and the NaN that follows is the
// same whatever ran before.
inline unsigned Reduce(long double &r, long double m) {
  uint16_t sw;
  do {
    __asm__("fprem\n\tfnstsw %%ax" : "+t"(r), "=a"(sw) : "u"(m));
  } while (sw & 0x0400);
  if (r != r) return 0;
  return ((sw >> 9) & 1) | ((sw >> 13) & 2) | ((sw >> 6) & 4);
}

// FPTAN: the partial tangent t; the x87 pushes 1.0 above it, returned in one.
inline long double Tan(long double r, long double &one) {
  long double t;
  __asm__("fptan" : "=t"(one), "=u"(t) : "0"(r));
  return t;
}

inline long double Sqrt(long double v) {
  __asm__("fsqrt" : "+t"(v));
  return v;
}

// FPATAN: atan(y / x), quadrant from the signs.
inline long double Atan(long double y, long double x) {
  if (Guarded()) return __fpatan_wrap(y, x);
  long double r;
  __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// FSCALE: v * 2^trunc(n).
inline long double Scale(long double v, long double n) {
  __asm__("fscale" : "+t"(v) : "u"(n));
  return v;
}

// second / top, the x87's FDIVP order (guarded operation 13).
inline long double DivideSecondByTop(long double second, long double top) {
  return Guarded() ? __fdiv_fpr(13, top, second) : second / top;
}

// The shared body of sine (k0 = 0) and cosine (k0 = 2).
// In line in each of its two callers: on i386 a call of its own would pass the result back through an
// SSE register and memory, and cost a third of the kernel.
__attribute__((always_inline)) inline double SinCos(double x, unsigned k0) {
  const long double pi4 = Load(kX87PiOver4);
  long double r = x;
  if (r < 0) {
    r = -r;
    if (k0 == 0) k0 = 4;  // sine is odd; cosine is even
  }
  const unsigned q = Reduce(r, pi4);
  if (q & 1) r = pi4 - r;
  long double one;
  const long double t = Tan(r, one);
  long double s = Sqrt(one * one + t * t);
  const unsigned k = (q + k0) & 7;
  if (k >= 4) s = -s;
  const unsigned octant = k & 3;
  const long double numerator = octant == 0 || octant == 3 ? t : one;  // sine of r, else cosine of r
  return static_cast<double>(DivideSecondByTop(numerator, s));
}

}  // namespace

extern "C" {

double nm___sin87(double x) { return SinCos(x, 0); }

double nm___cos87(double x) { return SinCos(x, 2); }

double nm___tan87(double x) {
  const long double pi = LoadPi();
  long double r = x;
  bool negate = false, cotangent = false;
  if (!(r >= 0)) {  // below zero, or unordered (a NaN)
    r = -r;
    negate = true;
  }
  Reduce(r, pi);
  const long double pi2 = Load(kX87PiOver2);
  if (r > pi2) {
    r = r - pi2;
    cotangent = !cotangent;
    negate = !negate;
  }
  if (r > Load(kX87PiOver4)) {
    r = pi2 - r;
    cotangent = !cotangent;
  }
  long double one, t;
  if (Guarded()) {
    t = __fptan_chk(r);
    one = LoadOne();
  } else {
    t = Tan(r, one);
  }
  // The stack holds 1.0 on top of t: 1/t is top / second (guarded operation 15), t/1 second / top.
  long double result;
  if (cotangent)
    result = Guarded() ? __fdiv_fpr(15, one, t) : one / t;
  else
    result = DivideSecondByTop(t, one);
  if (negate) result = -result;
  return static_cast<double>(result);
}

double nm___atan87(double x) {
  long double a = x;
  const bool negative = !(a >= 0);  // a NaN tests unordered and is treated the same way
  if (negative) a = -a;
  const long double one = LoadOne();
  long double r;
  if (one > a) {
    r = Atan(a, one);
  } else {
    long double half_pi = LoadPi();
    __asm__("fidivs %1" : "+t"(half_pi) : "m"(kTwo));
    r = half_pi - Atan(one, a);
  }
  if (negative) r = -r;
  return static_cast<double>(r);
}

double nm___exp87(double x) {
  long double log2e;
  __asm__("fldl2e" : "=t"(log2e));
  long double y = x * log2e;
  if (y < -32767) return 0.0;

  // n = floor(y): FRNDINT under the caller's rounding, one less when that rounded up. The control word
  // is never written: on some processors a FLDCW that changes it costs some hundred cycles at certain
  // code addresses, so the kernel's time would depend on where the linker put it. The step down by 1 is
  // exact wherever n is used (|n| <= 32768, within any precision control); beyond, the 16-bit store
  // overflows either way. FRNDINT raises the same inexact flag as under round-down.
  long double n = y;
  __asm__("frndint" : "+t"(n));
  if (n > y) n = n - LoadOne();

  // The 16-bit store overflows (stores 0x8000) for y >= 32768 and for a NaN.
  int16_t n16;
  __asm__ volatile("fists %0" : "=m"(n16) : "t"(n));
  if (n16 == INT16_MIN) {
    n = 32767;
    y = 32767;
  }

  const long double f = y - n;  // 0 <= f < 1
  long double result;
  if (f == 0) {
    result = Scale(LoadOne(), n);
  } else {
    long double half = Scale(f, -LoadOne());  // f/2, in [0, 0.5)
    __asm__("f2xm1" : "+t"(half));
    const long double root = half + LoadOne();  // 2^(f/2)
    result = Scale(root * root, n);
  }
  return static_cast<double>(result);  // beyond the double range: infinity (masked overflow)
}

double nm___log87(double x) {
  long double ln2, v = x;
  __asm__("fldln2" : "=t"(ln2));
  __asm__("fyl2x" : "+t"(v) : "u"(ln2) : "st(1)");
  return static_cast<double>(v);
}

double nm___sqrt87(double x) { return static_cast<double>(Sqrt(x)); }

}  // extern "C"
