// The integer square root of an 80-bit value, __sqrt, on which the software path of the square root
// is built.
//
// __sqrt works on the 64-bit significand S and the unbiased exponent e: the result exponent is floor(e/2),
// and its significand the integer root of N * 2^32 with N = S * 2^32 (e odd) or S * 2^31 (e even), a
// 96-bit integer. A 32-bit Newton iteration from above on the upper 64 bits of N gives g, one long
// division of N by g extends it to 64 quotient bits, and the root is (g * 2^32 + Q) / 2 rounded up: the
// correctly rounded root or one unit above it in the last of its 64 bits. Zeros stay, +infinity stays,
// other NaNs and infinities become quiet NaNs, negative values and unnormals the indefinite NaN; an 80-bit
// denormal is normalised first.
#include "bits.h"
#include "numerics_impl.h"

namespace {

constexpr numerics::Extended kIndefinite = {0xC000000000000000, 0xFFFF};  // the indefinite NaN
constexpr int kBias = 0x3FFF;

// The integer square root of N * 2^32, N = S * 2^32 when odd, else S * 2^31; S has its top bit set.
uint64_t RootSignificand(uint64_t s, bool odd) {
  // N as three 32-bit words: top, middle, low.
  const uint32_t top = static_cast<uint32_t>(odd ? s >> 32 : s >> 33);
  const uint32_t middle = static_cast<uint32_t>(odd ? s : s >> 1);
  const uint32_t low = odd ? 0 : static_cast<uint32_t>(s) << 31;
  uint32_t g;
  uint64_t quotient;        // low 64 bits of the 65-bit quotient of N by g
  unsigned quotient_carry;  // its bit 64
  if (top == 0xFFFFFFFFu) {
    if (middle == 0xFFFFFFFFu) return 0xFFFFFFFFFFFFFFFFull;
    g = 0xFFFFFFFFu;
    quotient = ((static_cast<uint64_t>(middle) << 32) | low) / g;
    quotient_carry = 1;
  } else {
    const uint64_t t = (static_cast<uint64_t>(top) << 32) | middle;
    g = 0x80000000u + (top >> 1);
    uint64_t q, r;
    for (;;) {
      q = t / g;
      r = t % g;
      if (g - 1 <= q) break;
      g = static_cast<uint32_t>((g + q) >> 1);  // 33-bit sum, truncated
    }
    quotient = (q << 32) + (((r << 32) | low) / g);
    quotient_carry = 0;
  }
  // X = g * 2^32 + Q, 65 bits; the root is X / 2 with the bit shifted out added back.
  const uint64_t x = (static_cast<uint64_t>(g) << 32) + quotient;
  const uint64_t x_top = quotient_carry + (x < quotient ? 1u : 0u);
  return ((x_top << 63) | (x >> 1)) + (x & 1);
}

}  // namespace

extern "C" {

void nm___sqrt(ExtendedReal *value) {
  numerics::Extended v = numerics::Load(value);
  const unsigned exponent = v.se & 0x7FFFu;
  if (v.sig == 0) {
    if (exponent != 0) numerics::Store(value, kIndefinite);  // a pseudo-infinity or an unnormal zero
    return;
  }
  const uint32_t hi = static_cast<uint32_t>(v.sig >> 32), lo = static_cast<uint32_t>(v.sig);
  if (lo == 0 && hi != 0 && v.se == 0x7FFF) return;  // +infinity, or a positive NaN with lo zero
  if (exponent == 0x7FFF) {                         // other infinities and NaNs
    v.sig |= 0xC000000000000000ull;
    numerics::Store(value, v);
    return;
  }
  if (v.se & 0x8000u) {  // negative, not zero
    numerics::Store(value, kIndefinite);
    return;
  }
  uint64_t s = v.sig;
  int e;
  if (exponent == 0) {  // a denormal: normalised first
    const int shift = __builtin_clzll(s);
    s <<= shift;
    e = 1 - kBias - shift;
  } else if (!(s >> 63)) {  // an unnormal
    numerics::Store(value, kIndefinite);
    return;
  } else {
    e = static_cast<int>(exponent) - kBias;
  }
  numerics::Store(value, {RootSignificand(s, (e & 1) != 0), static_cast<uint16_t>((e >> 1) + kBias)});
}

}  // extern "C"
