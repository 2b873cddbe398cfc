// Bare x87 sequences: the x87 kernels' own instructions with no screening, flag or call of ours, which
// bound what an x87 path can cost. sqrt, log and exp out of line, called as the exports are; the others
// through a wrapper or a pointer of the caller.
#pragma once

#include <stdint.h>

namespace bench {

__attribute__((noinline)) inline double BareSqrt(double x) {
  long double v = x;
  __asm__("fsqrt" : "+t"(v));
  return static_cast<double>(v);
}

__attribute__((noinline)) inline double BareLog(double x) {
  long double v = x, ln2;
  __asm__("fldln2" : "=t"(ln2));
  __asm__("fyl2x" : "+t"(v) : "u"(ln2) : "st(1)");
  return static_cast<double>(v);
}

__attribute__((noinline)) inline double BareLog10(double x) { return BareLog(x) * 0.4342944819032518; }

__attribute__((noinline)) inline double BareExp(double x) {
  long double log2e, one, minus_one;
  __asm__("fldl2e" : "=t"(log2e));
  __asm__("fld1" : "=t"(one));
  minus_one = -one;
  long double y = x * log2e, n = y;
  __asm__("frndint" : "+t"(n));
  if (n > y) n = n - one;
  int16_t n16;
  __asm__ volatile("fists %0" : "=m"(n16) : "t"(n));
  long double f = y - n;
  __asm__("fscale" : "+t"(f) : "u"(minus_one));
  __asm__("f2xm1" : "+t"(f));
  f += one;
  f *= f;
  __asm__("fscale" : "+t"(f) : "u"(n));
  return static_cast<double>(f);
}

inline double BareSinCos(double x, bool cosine) {
  static const long double pi4 = 0.785398163397448309615660845819875721L;
  long double r = x < 0 ? -x : x, one, t, s;
  unsigned short sw;
  do {
    __asm__("fprem\n\tfnstsw %%ax" : "+t"(r), "=a"(sw) : "u"(pi4));
  } while (sw & 0x0400);
  const unsigned q = ((sw >> 9) & 1) | ((sw >> 13) & 2) | ((sw >> 6) & 4);
  if (q & 1) r = pi4 - r;
  __asm__("fptan" : "=t"(one), "=u"(t) : "0"(r));
  s = one * one + t * t;
  __asm__("fsqrt" : "+t"(s));
  return static_cast<double>(((q + 1) & 2) != cosine * 2 ? one / s : t / s);
}

inline double BareTan(double x) {
  long double r = x < 0 ? -x : x, pi, one, t;
  __asm__("fldpi" : "=t"(pi));
  unsigned short sw;
  do {
    __asm__("fprem\n\tfnstsw %%ax" : "+t"(r), "=a"(sw) : "u"(pi));
  } while (sw & 0x0400);
  __asm__("fptan" : "=t"(one), "=u"(t) : "0"(r));
  return static_cast<double>(t / one);
}

inline double BareAtan2(double y, double x) {
  long double r;
  __asm__("fpatan" : "=t"(r) : "0"(static_cast<long double>(x)), "u"(static_cast<long double>(y)) : "st(1)");
  return static_cast<double>(r);
}

// 2^(y log2 x) by FYL2X, FRNDINT, F2XM1 and FSCALE (x > 0).
inline double BarePow(double x, double y) {
  long double l = x, e = y, n, f, one = 1.0L;
  __asm__("fyl2x" : "+t"(l) : "u"(e) : "st(1)");
  n = l;
  __asm__("frndint" : "+t"(n));
  f = l - n;
  __asm__("f2xm1" : "+t"(f));
  f = f + one;
  __asm__("fscale" : "+t"(f) : "u"(n));
  return static_cast<double>(f);
}

}  // namespace bench
