// Floating point to decimal digits: __LDcvt, the one binary-to-decimal engine of the library, and the
// scaling by powers of ten that text-to-number conversion shares.
//
// Method. The magnitude is first scaled by a power of ten (a multiple of 4, from an estimate of its
// decimal exponent through log10(2) ~ 30103/100000) so that its integer part has at most eight digits;
// values from 10^8 to 10^16 are split exactly into two chunks instead. Digits then come eight at a time:
// the integer part truncated to an int is the next chunk, and the fraction times 10^8 the next magnitude.
// Only as many chunks are made as the style can use, at most L + 4 digits for the significant-digit limit
// L (20, 23 for 80-bit arguments, twice that on request). The digit string is rounded once, ties away from
// zero, and laid out by the fixed or the exponent formatter. Runs of zeros (a %f of 1e300, a precision of
// 500) are described by counts in the ConversionControl and never written.
//
// Limits. All arithmetic is the software 80-bit arithmetic (multiplication rounds, division truncates),
// so the digits past about the 18th of a long result need not be those of the exact decimal expansion.
// Integers below 10^16 come out exact (they are split exactly or scaled by 10^4 only), as do binary
// fractions whose scaled value fits the 64-bit significand.
//
// Counts are kept in 64 bits while they are formed, so precisions and scales up to INT_MAX neither
// overflow nor make a formatter write more than the buffer sizes below; every count stored is clamped to
// the int range and none is negative.
#include <limits.h>

#include "../extended/extended.h"
#include "bits.h"
#include "numerics_impl.h"
#include "numtext.h"

namespace numerics::numtext {

// 10^(2^k) rounded to nearest to 64 bits; entries 0 to 4 are exact. Computed from the exact integer
// 10^(2^k) (a test recomputes them with GMP).
constexpr PowerOfTenSlot PowersOfTen[kPowersOfTen] = {
    {0x00000000, 0xA0000000, 0x4002, 0},  // 10^1
    {0x00000000, 0xC8000000, 0x4005, 0},  // 10^2
    {0x00000000, 0x9C400000, 0x400C, 0},  // 10^4
    {0x00000000, 0xBEBC2000, 0x4019, 0},  // 10^8
    {0x04000000, 0x8E1BC9BF, 0x4034, 0},  // 10^16
    {0x2B70B59E, 0x9DC5ADA8, 0x4069, 0},  // 10^32
    {0xFFCFA6D5, 0xC2781F49, 0x40D3, 0},  // 10^64
    {0x80E98CE0, 0x93BA47C9, 0x41A8, 0},  // 10^128
    {0x9DF9DE8E, 0xAA7EEBFB, 0x4351, 0},  // 10^256
    {0xA60E91C7, 0xE319A0AE, 0x46A3, 0},  // 10^512
    {0x81750C17, 0xC9767586, 0x4D48, 0},  // 10^1024
    {0xC53D5DE5, 0x9E8B3B5D, 0x5A92, 0},  // 10^2048
    {0x8A20979B, 0xC4605202, 0x7525, 0},  // 10^4096
    {0x00000000, 0x80000000, 0x7FFF, 0},  // "10^8192": infinity
};

namespace {

// The product the scaling forms for the low nine bits of |m|: the entries for the set bits multiplied
// in from bit 0 upward, starting with the first entry itself, each product rounded to nearest (ties to
// even) to 64 bits as the 80-bit multiplication rounds it. All of them are normal, far from the range's
// ends (10^511 < 2^1698), so the rounding of a normal product is all there is to it.
struct ConstexprMultiply {
  static constexpr Extended Of(Extended a, Extended b) {
    // The 128-bit product of the significands from four 32 x 32-bit products.
    const uint64_t al = a.sig & 0xFFFFFFFFu, ah = a.sig >> 32, bl = b.sig & 0xFFFFFFFFu, bh = b.sig >> 32;
    const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    uint64_t lo = (mid << 32) | (ll & 0xFFFFFFFFu);
    int exponent = (a.se & 0x7FFF) + (b.se & 0x7FFF) - ext80::kBias + 1;
    if (!(hi >> 63)) {  // the product below 2: one place to the left
      hi = hi << 1 | lo >> 63;
      lo <<= 1;
      --exponent;
    }
    const bool up = (lo >> 63) && ((lo << 1) != 0 || (hi & 1));
    if (up && ++hi == 0) {  // the rounding carried out of the significand
      hi = 0x8000000000000000ull;
      ++exponent;
    }
    return Extended{hi, static_cast<uint16_t>(exponent)};
  }
};

constexpr int kProductBits = 9;
struct PowerProducts {
  Extended p[1 << kProductBits];
  constexpr PowerProducts() : p() {
    for (unsigned m = 1; m < (1u << kProductBits); ++m) {
      Extended product{};
      bool have = false;
      for (int k = 0; k < kProductBits; ++k) {
        if (!(m & (1u << k))) continue;
        const PowerOfTenSlot &s = PowersOfTen[k];
        const Extended entry{static_cast<uint64_t>(s.sig_high) << 32 | s.sig_low, s.se};
        product = have ? ConstexprMultiply::Of(product, entry) : entry;
        have = true;
      }
      p[m] = product;
    }
  }
};
// 8 KB, built by the compiler; a test recomputes every entry with the library's own multiplication.
constexpr PowerProducts kPowerProducts{};

// One scaling by 10^m, m != 0: the product of the entries for the set bits of |m| (limited to 8192, so
// that entry 13, infinity, stands for anything larger), then one multiplication or division. The product
// of the low nine bits comes from the table above, the same bits the loop forms for them; the entries of
// the higher bits are multiplied in after it, as the loop would go on.
void ScaleOnce(Extended *x, int m) {
  unsigned a = m < 0 ? 0u - static_cast<unsigned>(m) : static_cast<unsigned>(m);
  if (a > 8192) a = 8192;
  const unsigned low = a & ((1u << kProductBits) - 1);
  Extended p = kPowerProducts.p[low];
  bool have = low != 0;
  for (a &= ~((1u << kProductBits) - 1); a != 0; a &= a - 1) {  // the higher set bits, lowest first
    const int k = __builtin_ctz(a);
    p = have ? ext80::Multiply(p, PowerOfTen(k)) : PowerOfTen(k);
    have = true;
  }
  *x = m > 0 ? ext80::Multiply(*x, p) : ext80::Divide(*x, p);
}

}  // namespace

void ScaleByPowerOfTen(Extended *x, int n) {
  if (n > 4096) {
    ScaleOnce(x, 4096);
    n -= 4096;
  } else if (n < -4096) {
    ScaleOnce(x, -4096);
    n += 4096;
  }
  if (n != 0) ScaleOnce(x, n);
}

namespace {

constexpr unsigned kExponentOf1e8 = 0x4019;
constexpr uint32_t kHighWordOf1e8 = 0xBEBC2000;
constexpr unsigned kExponentOf1e16 = 0x4034;
constexpr uint64_t kSignificandOf1e16 = 0x8E1BC9BF04000000ull;

// Writes v < 10^8 as exactly eight characters: two halves by 10000, each into two pairs by 100, each
// pair into two digits by 10.
void EmitEightDigits(uint32_t v, char *out) {
  const uint32_t halves[2] = {v / 10000, v % 10000};
  for (int h = 0; h < 2; ++h) {
    const uint32_t pairs[2] = {halves[h] / 100, halves[h] % 100};
    for (int p = 0; p < 2; ++p) {
      out[4 * h + 2 * p] = static_cast<char>('0' + pairs[p] / 10);
      out[4 * h + 2 * p + 1] = static_cast<char>('0' + pairs[p] % 10);
    }
  }
}

// How many of a chunk's eight digits are leading zeros: 8 less one for each power of ten up to it.
int LeadingZeros(uint32_t chunk) {
  constexpr uint32_t kPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  int zeros = 8;
  for (uint32_t p : kPowers) zeros -= chunk >= p ? 1 : 0;
  return zeros;
}

// The chunk: the magnitude's integer part (below 10^8) truncated to an int, and the magnitude less it.
// The difference is exact (it is the magnitude's own low bits), so taking the integer bits off the
// significand and normalising what is left gives the very bits the 80-bit subtraction gives, at a
// fraction of its cost.
uint32_t TakeIntegerPart(Extended *mag) {
  const int exponent = static_cast<int>(ext80::ExponentOf(*mag));
  const int k = exponent - 16382;  // bits of the integer part
  if (exponent == 0 || k <= 0) return 0;
  const uint32_t chunk = static_cast<uint32_t>(mag->sig >> (64 - k));
  const uint64_t rest = mag->sig << k;
  if (rest == 0) {
    *mag = Extended{0, 0};
  } else {
    const int shift = __builtin_clzll(rest);
    *mag = Extended{rest << shift, static_cast<uint16_t>(exponent - k - shift)};
  }
  return chunk;
}

int ClampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }
int Count(int64_t v) { return v < 0 ? 0 : ClampToInt(v); }

// The kept digits as the formatters see them.
struct KeptDigits {
  const char *d;  // K digits, the first not "0" unless the result is the single digit "0"
  int64_t k;
  int64_t p;      // decimal exponent of the first digit
};

// Copies n digits (n >= 0) and returns the position after them.
char *Put(char *out, const char *from, int64_t n) {
  for (int64_t i = 0; i < n; ++i) *out++ = from[i];
  return out;
}

// The F layout. Writes at most L + 3 bytes: "0." and K <= L digits and the NUL, or dp + f <= K digits
// with a point and the NUL.
void FormatFixed(ConversionControl *cc, const KeptDigits &kd, char *buffer) {
  const int flags = cc->flags;
  const bool digits_only = flags & CVT_DIGITS_ONLY, alt = flags & CVT_ALT;
  const int64_t k = kd.k, dp = kd.p + 1;
  int64_t d = cc->digits;
  if (flags & CVT_G) {
    if (k < d && !alt) d = k;
    d -= dp;
    if (d < 0) d = 0;
  }
  char *out = buffer;
  if (dp > 0 && k >= dp) {
    out = Put(out, kd.d, dp);
    cc->point_position = ClampToInt(dp);
    if (digits_only) {
      if (kd.d[0] == '0') cc->point_position = 0;
    } else if (d > 0 || alt) {
      *out++ = '.';
    }
    int64_t f = k - dp < d ? k - dp : d;
    if (f < 0) f = 0;
    out = Put(out, kd.d + dp, f);
    cc->lead_chars = static_cast<int>(out - buffer);
    cc->lead_zeros = Count(d - f);
  } else if (dp > 0) {
    out = Put(out, kd.d, k);
    cc->lead_chars = static_cast<int>(k);
    cc->lead_zeros = Count(dp - k);
    cc->point_position = ClampToInt(dp);
    if (!digits_only && (d > 0 || alt)) {
      *out++ = '.';
      cc->tail_chars = 1;
    }
    cc->tail_zeros = Count(d);
  } else {
    if (!digits_only) {
      *out++ = '0';
      if (d > 0 || alt) *out++ = '.';
    }
    cc->lead_chars = static_cast<int>(out - buffer);
    int64_t z = -dp < d ? -dp : d;
    if (z < 0) z = 0;
    cc->point_position = ClampToInt(-z);
    cc->lead_zeros = Count(z);
    const int64_t r = d - z;
    int64_t t = k < r ? k : r;
    if (t < 0) t = 0;
    char *tail = out;
    out = Put(out, kd.d, t);
    cc->tail_chars = static_cast<int>(out - tail);
    cc->tail_zeros = Count(r - t);
  }
  *out = '\0';
}

// The E layout. Writes at most |scale| + L + 9 bytes: the first max(scale, K) digits or "0", the point,
// -scale zeros, the other digits, the exponent letter, its sign, four digits and the NUL.
void FormatExponent(ConversionControl *cc, const KeptDigits &kd, char *buffer) {
  const int flags = cc->flags;
  const bool alt = flags & CVT_ALT;
  const int64_t s = cc->scale, k = kd.k;
  int64_t d = s > 0 ? cc->digits - s + 1 : cc->digits + s;
  if (flags & CVT_G) {
    if (k < d && !alt) d = k;
    d -= 1;
    if (d < 0) d = 0;
  }
  char *out = buffer;
  int64_t used = 0;
  if (s > 0) {
    used = s < k ? s : k;
    out = Put(out, kd.d, used);
    for (int64_t i = used; i < s; ++i) *out++ = '0';
  } else {
    *out++ = '0';
  }
  cc->point_position = static_cast<int>(out - buffer);
  if (!(flags & CVT_DIGITS_ONLY) && (d > 0 || alt)) *out++ = '.';
  for (int64_t i = s; i < 0; ++i) *out++ = '0';
  if (d > 0) {
    const int64_t t = k - used < d ? k - used : d;
    out = Put(out, kd.d + used, t);
    cc->lead_chars = static_cast<int>(out - buffer);
    cc->lead_zeros = Count(d - t);
  }
  if (cc->exponent_char != 0) *out++ = static_cast<char>(cc->exponent_char);
  int64_t p = kd.p;
  if (p < 0) {
    *out++ = '-';
    p = -p;
  } else {
    *out++ = '+';
  }
  int w = cc->exponent_width;
  if (w == 0) w = 3;
  if (w < 1) w = 1;
  if (w < 4) {
    if (p >= 1000) w = 4;
    else if (p >= 100 && w < 3) w = 3;
    else if (p >= 10 && w < 2) w = 2;
  }
  cc->exponent_width = w;
  // In 32 bits (no 64-bit division helper on i386); an exponent past INT_MAX needs a scale whose buffer
  // could not exist.
  const uint32_t u = p > INT_MAX ? INT_MAX : static_cast<uint32_t>(p);
  if (w >= 4) *out++ = static_cast<char>('0' + u / 1000 % 10);
  if (w >= 3) *out++ = static_cast<char>('0' + u / 100 % 10);
  if (w >= 2) *out++ = static_cast<char>('0' + u / 10 % 10);
  *out++ = static_cast<char>('0' + u % 10);
  cc->tail_chars = static_cast<int>(out - buffer) - cc->lead_chars;
  *out = '\0';
}

void WriteSpecial(ConversionControl *cc, const char *lower, char *buffer) {
  const bool upper = cc->flags & CVT_UPPER;
  for (int i = 0; i < 3; ++i) buffer[i] = static_cast<char>(upper ? lower[i] - 'a' + 'A' : lower[i]);
  buffer[3] = '\0';
  cc->lead_chars = 3;
  cc->flags |= CVT_SPECIAL;
}

}  // namespace

}  // namespace numerics::numtext

using namespace numerics;
using namespace numerics::numtext;

extern "C" void nm___LDcvt(const ExtendedReal *value, ConversionControl *cc, char *buffer) {
  Extended mag = Load(value);
  cc->sign = (mag.se & ext80::kSignBit) ? -1 : 0;
  mag.se &= ext80::kExponentMask;
  cc->point_position = cc->lead_chars = cc->lead_zeros = cc->tail_chars = cc->tail_zeros = 0;

  const unsigned exponent = mag.se;
  if (exponent == 0x7FFF) {
    WriteSpecial(cc, mag.sig == ext80::kIntegerBit ? "inf" : "nan", buffer);
    return;
  }

  const int flags = cc->flags;
  int limit = flags & CVT_EXTENDED ? 23 : 20;
  if (flags & CVT_MORE_DIGITS) limit *= 2;

  // The digit string: a guard "0" (the place a carry out of the first digit goes), up to eight chunks
  // of eight digits (seven for the largest limit, and one more when the first chunk is mostly zeros).
  char digits[1 + 8 * 8 + 1];
  digits[0] = '0';
  int64_t n = 0;
  int p0 = 0;
  bool pending = false;
  uint32_t chunk = 0;

  if (exponent == 0) {
    cc->sign = 0;  // zero or an 80-bit denormal: shown as zero
    mag = Extended{0, 0};
  } else {
    const int e = static_cast<int>(exponent) - 16382;
    const int estimate = e * 30103 / 100000 - 4;
    const bool below_1e8 = exponent < kExponentOf1e8 ||
                           (exponent == kExponentOf1e8 && static_cast<uint32_t>(mag.sig >> 32) < kHighWordOf1e8);
    const bool below_1e16 =
        exponent < kExponentOf1e16 || (exponent == kExponentOf1e16 && mag.sig < kSignificandOf1e16);
    if (estimate < 0) {
      const int up = (-estimate + 3) & ~3;
      ScaleByPowerOfTen(&mag, up);
      p0 = -up;
    } else if (estimate > 0 && !below_1e8) {
      if (below_1e16) {
        // Exact split: H = magnitude / 10^8 truncated is the first chunk, the rest below 10^8 follows.
        const Extended e8 = PowerOfTen(3);
        chunk = static_cast<uint32_t>(ext80::ToInt32(ext80::Divide(mag, e8)));
        mag = ext80::Subtract(mag, ext80::Multiply(ext80::FromInt32(static_cast<int32_t>(chunk)), e8));
        pending = true;
        p0 = 8;
      } else {
        const int down = estimate & ~3;
        ScaleByPowerOfTen(&mag, -down);
        p0 = down;
      }
    }
  }

  int64_t g = static_cast<int64_t>(cc->digits) + 8;
  if (flags & CVT_F) g = static_cast<int64_t>(cc->digits) + p0 + 10 + (cc->scale > 0 ? cc->scale : 0);
  if (g > limit + 4) g = limit + 4;
  bool first_chunk = true;
  while (g > 0) {
    g -= 8;
    if (!pending) {
      if (ext80::ExponentOf(mag) == 0) break;
      Extended rest = mag;
      chunk = TakeIntegerPart(&rest);
      // The leading zeros of the first chunk are no significant digits: produce as many more, so that
      // the limit's digits and the one that rounds them exist (10^8 <= x < 10^9 splits into a first
      // chunk of one digit).
      if (first_chunk) g += LeadingZeros(chunk);
      if (g > 0) mag = ext80::Multiply(rest, PowerOfTen(3));
    } else {
      g += LeadingZeros(chunk);
    }
    first_chunk = false;
    pending = false;
    EmitEightDigits(chunk, digits + 1 + n);
    n += 8;
  }

  // The first significant digit and its decimal exponent.
  char *first = digits + 1;
  int64_t p = p0 + 7;
  while (n > 0 && *first == '0') {
    ++first;
    --p;
    --n;
  }

  int64_t k;
  if (flags & CVT_F) {
    p += cc->scale;
    k = static_cast<int64_t>(cc->digits) + p + 1;
  } else if (flags & CVT_E) {
    k = cc->scale > 0 ? static_cast<int64_t>(cc->digits) + 1 : static_cast<int64_t>(cc->digits) + cc->scale;
    p += 1 - static_cast<int64_t>(cc->scale);
  } else {
    k = cc->digits;
  }

  // Rounding on the digit string, ties away from zero.
  char *kept = first;
  if (k >= 0) {
    if (k > n) k = n;
    if (k > limit) k = limit;
    if (n > k && kept[k] >= '5') {
      while (k > 0 && kept[k - 1] == '9') --k;
      if (k > 0) {
        ++kept[k - 1];
      } else {
        --kept;  // the guard or a skipped leading zero: always a "0"
        kept[0] = '1';
        ++p;
        k = 1;
      }
    } else {
      while (k > 0 && kept[k - 1] == '0') --k;
    }
  }
  if (k <= 0) {
    kept = digits;  // the guard: the single digit "0"
    k = 1;
    p = 0;
    cc->sign = 0;
  }

  const KeptDigits kd{kept, k, p};
  if (flags & CVT_F) {
    FormatFixed(cc, kd, buffer);
  } else if (!(flags & CVT_G)) {
    FormatExponent(cc, kd, buffer);
  } else if ((p >= -4 && p < cc->digits) || (flags & CVT_DIGITS_ONLY)) {
    FormatFixed(cc, kd, buffer);
  } else {
    FormatExponent(cc, kd, buffer);
  }
}
