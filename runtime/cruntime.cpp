// Everything with C linkage here is exported; helpers live in the anonymous namespace.
// The runtime stand-in: the C-runtime services the numerics libraries import, with the behaviour they
// rely on and nothing of the math library itself. Uses only the C library and the x87.
#define CRUNTIME_DEFINES_TABLE  // _IsTable is defined below as a constexpr-built table
#include "cruntime.h"

#include <cpuid.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#endif

extern "C" {

unsigned char __real87 = 0;
unsigned char __8087 = 0;
unsigned char __chipbug = 0;

}  // extern "C"

namespace {

// The x87 flags come from the processor at load: CPUID leaf 1, EDX bit 0 (FPU on chip).
__attribute__((constructor)) void DetectX87() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  bool fpu = __get_cpuid(1, &a, &b, &c, &d) && (d & 1u);
  const char *off = getenv("CRUNTIME_NO_X87");
  if (off && *off && strcmp(off, "0") != 0) fpu = false;
  __real87 = __8087 = fpu ? 1 : 0;
}

// The calling thread's raiser flags and conversion buffer.
#if defined(_WIN32)
#include "win32/thread_state.h"
inline unsigned &RaisedFlags() { return State()->raised; }
inline char *CvtBuffer() { return State()->cvt; }
#else
#include "posix/thread_state.h"
inline unsigned &RaisedFlags() { return raised_flags; }
inline char *CvtBuffer() { return cvt_buffer; }
#endif

constexpr unsigned char ClassOf(int c) {
  unsigned char k = 0;
  if (c < 0x20 || c == 0x7F) k |= IS_CONTROL;
  if (c == ' ' || (c >= '\t' && c <= '\r')) k |= IS_SPACE;
  if ((c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~'))
    k |= IS_PUNCT;
  if (c >= '0' && c <= '9') k |= IS_DIGIT | IS_HEX;
  if (c >= 'A' && c <= 'Z') k |= IS_UPPER;
  if (c >= 'a' && c <= 'z') k |= IS_LOWER;
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) k |= IS_HEX;
  return k;
}

struct ClassTable {
  unsigned char v[257];
  constexpr ClassTable() : v() {
    for (int c = 0; c < 128; ++c) v[c + 1] = ClassOf(c);
  }
};

// Compiled with -fno-builtin, where memcpy is a real call: the compiler's bit cast costs nothing.
uint64_t Bits(double x) { return __builtin_bit_cast(uint64_t, x); }

// On i386 (and Win32) the two 32-bit halves would otherwise be stored 4 bytes at a time, and the 8-byte
// load of the double that follows (here or in the caller, through a pointer) waits until they are
// written; joined in an SSE register instead, the same bits.
double FromBits(uint64_t b) {
#if defined(__i386__) && defined(__SSE2__)
  typedef int V4 __attribute__((vector_size(16)));
  typedef double V2 __attribute__((vector_size(16)));
  const V4 low = {static_cast<int>(static_cast<uint32_t>(b)), 0, 0, 0};
  const V4 high = {static_cast<int>(static_cast<uint32_t>(b >> 32)), 0, 0, 0};
  V4 joined;
  __asm__("punpckldq %2, %0" : "=x"(joined) : "0"(low), "x"(high));
  return __builtin_bit_cast(V2, joined)[0];
#else
  return __builtin_bit_cast(double, b);
#endif
}


constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kSign = 0x8000000000000000ull;
// The 80-bit format's exponent bias (the library names it too; the runtime includes none of the
// library's headers).
constexpr int kExtendedBias = 0x3FFF;

inline unsigned ExponentField(uint64_t b) { return static_cast<unsigned>(b >> 52) & 0x7FF; }

#if defined(__x86_64__)
#include "x86_64/remainder.h"
#else
#include "i386/remainder.h"
#endif
}  // namespace

extern "C" {

const double _HugeValue = __builtin_inf();
// The 257 bytes of _IsTable, built at compile time by ClassOf.
extern const ClassTable _IsTable;
constexpr ClassTable _IsTable{};

long double __fdiv_fpr(int operation, long double top, long double second) {
  return operation == 15 ? top / second : second / top;
}

long double __fpatan_wrap(long double y, long double x) {
  long double r;
  __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

long double __fptan_chk(long double x) {
  // FPTAN pushes 1.0 above the partial tangent, which is then the second entry; an operand out of its
  // range (|x| >= 2^63) sets C2 and is left as it was, with nothing pushed.
  long double r = x;
  __asm__(
      "fptan\n\t"
      "fnstsw %%ax\n\t"
      "testb $0x04, %%ah\n\t"
      "jnz 1f\n\t"
      "fstp %%st(0)\n"
      "1:"
      : "+t"(r)
      :
      : "ax", "cc");
  return r;
}

void __fprem_(double x, double y, int *quotient_bits, double *remainder) {
  const uint64_t bx = Bits(x), by = Bits(y);
  const bool negative = ((bx ^ by) >> 63) != 0;
  unsigned q;
  if (OneStepOperands(bx, by)) {
    *remainder = FromBits(OneStepRemainder(bx, by, &q));
    SetQuotientConditionCodes(q);
  } else {
    long double r = x, m = y;
    unsigned short sw;
    do {
      __asm__("fprem\n\tfnstsw %%ax" : "+t"(r), "=a"(sw) : "u"(m));
    } while (sw & 0x0400);  // C2: reduction incomplete
    // C0, C3, C1 hold quotient bits 2, 1, 0 once the reduction is complete; after an invalid operation
    // they mean nothing (they are left from earlier instructions), so a NaN result has quotient bits 0.
    const double d = static_cast<double>(r);
    q = d != d ? 0 : ((sw >> 8) & 1) << 2 | ((sw >> 14) & 1) << 1 | ((sw >> 9) & 1);
    *remainder = d;
  }
  *quotient_bits = negative ? -static_cast<int>(q) : static_cast<int>(q);
}

void __set_EDOM(void) { errno = EDOM; }
void __set_ERANGE(void) { errno = ERANGE; }

char *__CVTBuffer(void) { return CvtBuffer(); }

void __ZBuf2LD(const char *digits, void *out) {
  // Two digits a step while two follow (half the loop's steps, the same value modulo 2^64).
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  uint64_t v = 0;
  const char *p = digits;
  for (; digit(p[0]) && digit(p[1]); p += 2) v = v * 100 + static_cast<uint64_t>((p[0] - '0') * 10 + (p[1] - '0'));
  if (digit(p[0])) v = v * 10 + static_cast<uint64_t>(p[0] - '0');
  uint16_t se = 0;
  if (v != 0) {
    int shift = __builtin_clzll(v);
    v <<= shift;
    se = static_cast<uint16_t>(kExtendedBias + 63 - shift);
  }
  unsigned char *o = static_cast<unsigned char *>(out);
  __builtin_memcpy(o, &v, 8);  // inline stores: the runtime is compiled with -fno-builtin
  __builtin_memcpy(o + 8, &se, 2);
}

void __ModF(double *x, double *integral) {
  const uint64_t b = Bits(*x);
  const uint64_t sign = b & kSign;
  const int e = static_cast<int>(ExponentField(b)) - 1023;
  if (e >= 52) {  // integral already, or infinity or NaN
    *integral = *x;
    if (e != 1024 || (b & kFraction) == 0) *x = FromBits(sign);
  } else if (e < 0) {
    *integral = FromBits(sign);
  } else {
    // The fraction is the significand bits below the point, renormalised (x - integral part, exact).
    const uint64_t below = (1ull << (52 - e)) - 1;
    const uint64_t f = b & below;
    *integral = FromBits(b & ~below);
    if (f == 0 || integral == x) {  // a shared pointer: the integral part's own fraction is 0
      *x = FromBits(sign);
    } else {
      const int shift = __builtin_clzll(f) - 11;  // leading bit to bit 52; the exponent stays normal
      *x = FromBits(sign | (static_cast<uint64_t>(e + 1023 - shift) << 52) | ((f << shift) & kFraction));
    }
  }
}

FILE *__get_std_stream(int which) {
  return which == 0 ? stdin : which == 1 ? stdout : stderr;
}

char16_t *_atouni(char16_t *dst, const char *src) {
  // Backwards, so that widening in place never overwrites a byte not yet read.
  size_t n = strlen(src);
  for (size_t i = n + 1; i-- > 0;) dst[i] = static_cast<char16_t>(static_cast<unsigned char>(src[i]));
  return dst;
}

size_t _unitoa(char *dst, const char16_t *src, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (src[i] > 255) return static_cast<size_t>(-1);
    dst[i] = static_cast<char>(src[i]);
    if (src[i] == 0) return i;
  }
  return size;
}

void F8InvalidOp(void) { RaisedFlags() |= CRUNTIME_INVALID; }
void F8DivZero(void) { RaisedFlags() |= CRUNTIME_DIVZERO; }
void F8OverFlow(void) { RaisedFlags() |= CRUNTIME_OVERFLOW; }
unsigned cruntime_raised(void) { return RaisedFlags(); }
void cruntime_clear_raised(void) { RaisedFlags() = 0; }

#if defined(_WIN32)
#include "win32/dllmain.h"
#endif

}  // extern "C"
