// Conversions between the 80-bit format and 32- and 64-bit integers, floats and doubles, and their
// exports.
//
// Into the format every conversion is exact: the significand is the magnitude (or the fraction under its
// implicit integer bit) shifted left until bit 63 is set, found with one count of leading zeros. Zeros
// give +0; a double NaN is made quiet and reported through F8InvalidOp, a float NaN is made quiet
// silently.
//
// Out of the format, the integer conversions take the top k bits of the significand, k = exponent - 16382
// (truncation toward zero; the rounded unsigned form adds the first fraction bit), and give the fixed
// value 0x80000000 or 0x8000000000000000 beyond their range. The float and double conversions round the
// significand to 24 or 53 bits first (ties to even), then place the exponent: a double below the normal
// range becomes a denormal by a second, half-up rounding of the 53-bit value; a float there becomes +0.
// The exponent field 32767 is tested on the operand as it came, so that a NaN whose rounding carries
// out of the significand gives an infinity of its sign (and no overflow report).
#include "extended.h"

#include "numerics_impl.h"
#include "runtime_services.h"
#include "common.h"
#include "wide.h"

// The usual paths, one file per target.
#if defined(__i386__)
#include "i386/convert.h"
#else
#include "x86_64/convert.h"
#endif

namespace numerics::ext80 {
namespace {

constexpr uint64_t kQuietBit = 0x4000000000000000ull;

inline Extended FromMagnitude32(uint32_t m, unsigned sign) {
  if (m == 0) return Make(0, 0, 0);
  const int top = 31 - __builtin_clz(m);  // position of the highest set bit
  return Make(static_cast<uint64_t>(m) << (63 - top), sign, static_cast<unsigned>(kBias + top));
}

inline Extended FromMagnitude64(uint64_t m, unsigned sign) {
  if (m == 0) return Make(0, 0, 0);
  unsigned exponent = 16446;
  if ((m >> 32) == 0) {
    m <<= 32;
    exponent -= 32;
  }
  const int shift = wide::Clz64(m);
  return Make(m << shift, sign, exponent - static_cast<unsigned>(shift));
}

// The integer part of |x| (the top k bits of the significand) with its sign, for k up to `limit`;
// `rounded` adds the first fraction bit. Shifting by 63 - k after one place keeps every shift below 64,
// so k = 0 needs no case of its own.
inline uint32_t ToInteger32(Extended x, unsigned limit, bool rounded) {
  const int k = static_cast<int>(ExponentOf(x)) - 16382;
  if (__builtin_expect(static_cast<unsigned>(k) > limit, 0)) return k < 0 ? 0 : 0x80000000u;
  uint32_t n = static_cast<uint32_t>(x.sig >> 1 >> (63 - k));
  if (rounded) n += static_cast<uint32_t>(x.sig >> (63 - k) & 1);
  const uint32_t negative = 0u - static_cast<uint32_t>(x.se >> 15);
  return (n ^ negative) - negative;
}

// The double conversions in two parts: the usual case (a normal double), inlined into the exported
// entries, and the whole conversion, reached by a tail call from them (with the store), so that the
// usual case needs no saved registers around the raiser calls.
inline bool FromDoubleUsual(uint64_t bits, Extended *r) {
  const unsigned e = static_cast<unsigned>(bits >> 52) & 0x7FF;
  if (__builtin_expect(e - 1 >= 2046, 0)) return false;
  *r = Make(kIntegerBit | (bits & 0x000FFFFFFFFFFFFFull) << 11, static_cast<unsigned>(bits >> 63), e + kDoubleRebias);
  return true;
}

__attribute__((noinline)) Extended FromDoubleGeneral(uint64_t bits) {
  const unsigned sign = static_cast<unsigned>(bits >> 63);
  const unsigned e = static_cast<unsigned>(bits >> 52) & 0x7FF;
  const uint64_t f = bits & 0x000FFFFFFFFFFFFFull;
  if (e - 1 < 2046) return Make(kIntegerBit | f << 11, sign, e + kDoubleRebias);
  if (e == 0x7FF) {
    if (f == 0) return Make(kIntegerBit, sign, kMaxExponent);
    F8InvalidOp();
    return Make(kIntegerBit | kQuietBit | f << 11, sign, kMaxExponent);
  }
  if (f == 0) return Make(0, 0, 0);
  const uint64_t m = f << 11;
  const int shift = wide::Clz64(m);
  return Make(m << shift, sign, kDoubleRebias + 1 - static_cast<unsigned>(shift));
}

__attribute__((noinline)) uint64_t ToDoubleGeneral(Extended x) {
  const uint64_t sign = static_cast<uint64_t>(x.se >> 15) << 63;
  const unsigned field = ExponentOf(x);
  unsigned exponent = field;
  const uint64_t sig = RoundSignificand(x.sig, 11, &exponent);
  const uint64_t fraction = sig >> 11 & 0x000FFFFFFFFFFFFFull;
  if (field == kMaxExponent) return sign | 0x7FF0000000000000ull | fraction;
  const int e = static_cast<int>(exponent) - kDoubleRebias;
  if (e - 1u < 2046u) return sign | static_cast<uint64_t>(e) << 52 | fraction;
  if (e >= 2047) {
    F8OverFlow();
    return sign | 0x7FF0000000000000ull;
  }
  if (e >= -52) {
    const int shift = 12 - e;  // 12 to 64
    const uint64_t kept = shift < 64 ? sig >> shift : 0;
    return sign | (kept + (sig >> (shift - 1) & 1));
  }
  return sign;
}

__attribute__((noinline)) void StoreFromDoubleGeneral(uint64_t bits, ExtendedReal *r) {
  Store(r, FromDoubleGeneral(bits));
}

__attribute__((noinline)) void StoreToDoubleGeneral(Extended x, double *r) {
  const uint64_t bits = ToDoubleGeneral(x);
  __builtin_memcpy(r, &bits, 8);
}

}  // namespace

// Magnitude and sign without a branch: the sign of a random integer is not predictable.
Extended FromInt32(int32_t n) {
  const uint32_t negative = 0u - (static_cast<uint32_t>(n) >> 31);
  return FromMagnitude32((static_cast<uint32_t>(n) ^ negative) - negative, negative & 1);
}

Extended FromUint32(uint32_t n) { return FromMagnitude32(n, 0); }

Extended FromInt64(int64_t n) {
  const uint64_t negative = 0 - (static_cast<uint64_t>(n) >> 63);
  return FromMagnitude64((static_cast<uint64_t>(n) ^ negative) - negative, static_cast<unsigned>(negative & 1));
}

Extended FromUint64(uint64_t n) { return FromMagnitude64(n, 0); }

Extended FromDouble(double x) {
  Extended r;
  return FromDoubleUsual(Bits(x), &r) ? r : FromDoubleGeneral(Bits(x));
}

Extended FromFloat(float x) {
  const uint32_t bits = Bits(x);
  const unsigned sign = bits >> 31;
  const unsigned e = bits >> 23 & 0xFF;
  const uint64_t f = bits & 0x007FFFFFu;
  if (__builtin_expect(e - 1 < 254, 1)) return Make(kIntegerBit | f << 40, sign, e + kFloatRebias);
  if (e == 0xFF) return Make(f == 0 ? kIntegerBit : kIntegerBit | kQuietBit | f << 40, sign, kMaxExponent);
  if (f == 0) return Make(0, 0, 0);
  const uint64_t m = f << 40;
  const int shift = wide::Clz64(m);
  return Make(m << shift, sign, kFloatRebias + 1 - static_cast<unsigned>(shift));
}

int32_t ToInt32(Extended x) { return static_cast<int32_t>(ToInteger32(x, 31, false)); }
uint32_t ToUint32(Extended x) { return ToInteger32(x, 32, false); }
uint32_t ToUint32Rounded(Extended x) { return ToInteger32(x, 32, true); }

int64_t ToInt64(Extended x) {
  const int k = static_cast<int>(ExponentOf(x)) - 16382;
  if (__builtin_expect(static_cast<unsigned>(k - 1) > 62, 0)) return k <= 0 ? 0 : INT64_MIN;
  const uint64_t n = x.sig >> (64 - k);
  const uint64_t negative = 0 - static_cast<uint64_t>(x.se >> 15);
  return static_cast<int64_t>((n ^ negative) - negative);
}

uint32_t ToFloatBits(Extended x) { return FloatBits(x); }

uint64_t ToDoubleBits(Extended x) {
  uint64_t bits;
  return ToDoubleUsual(x, &bits) ? bits : ToDoubleGeneral(x);
}

}  // namespace numerics::ext80

using numerics::Extended;
using numerics::Load;
using numerics::Store;
namespace ext80 = numerics::ext80;

extern "C" {

NUMERICS_FLAT void nm___I4LD(int n, ExtendedReal *r) { Store(r, ext80::FromInt32(n)); }
NUMERICS_FLAT void nm___U4LD(unsigned n, ExtendedReal *r) { Store(r, ext80::FromUint32(n)); }
NUMERICS_FLAT void nm___I8LD(const long long *n, ExtendedReal *r) { Store(r, ext80::FromInt64(*n)); }
NUMERICS_FLAT void nm___U8LD(const unsigned long long *n, ExtendedReal *r) { Store(r, ext80::FromUint64(*n)); }
NUMERICS_FLAT void nm___iFDLD(const double *x, ExtendedReal *r) {
  const uint64_t bits = numerics::Bits(*x);
  Extended v;
  if (__builtin_expect(!ext80::FromDoubleUsual(bits, &v), 0)) return ext80::StoreFromDoubleGeneral(bits, r);
  Store(r, v);
}

NUMERICS_FLAT void nm___iFSLD(const float *x, ExtendedReal *r) { Store(r, ext80::FromFloat(*x)); }

NUMERICS_FLAT int nm___LDI4(const ExtendedReal *x) { return ext80::ToInt32(Load(x)); }
NUMERICS_FLAT unsigned nm___LDU4(const ExtendedReal *x) { return ext80::ToUint32(Load(x)); }
NUMERICS_FLAT unsigned nm___RLDU4(const ExtendedReal *x) { return ext80::ToUint32Rounded(Load(x)); }
NUMERICS_FLAT void nm___LDI8(const ExtendedReal *x, long long *r) { *r = ext80::ToInt64(Load(x)); }

NUMERICS_FLAT void nm___iLDFD(const ExtendedReal *x, double *r) {
  const Extended v = Load(x);
  uint64_t bits;
  if (__builtin_expect(!ext80::ToDoubleUsual(v, &bits), 0)) return ext80::StoreToDoubleGeneral(v, r);
  __builtin_memcpy(r, &bits, 8);
}

NUMERICS_FLAT void nm___iLDFS(const ExtendedReal *x, float *r) {
  const uint32_t bits = ext80::ToFloatBits(Load(x));
  __builtin_memcpy(r, &bits, 4);
}

}  // extern "C"
