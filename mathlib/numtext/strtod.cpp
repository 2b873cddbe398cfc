// Text to floating point: the scanners __Strtold and __wStrtold, which turn decimal and hexadecimal text
// into an 80-bit value and a TextScanStatus, and strtod, wcstod, atof, _wtof, _watof and __cnvs2d above
// them.
//
// Method. One pass over the text: blanks, a sign, then "inf", "infinity", "nan" or "nan(...)", or a "0x"
// prefix (ScanNumberPrefix); then the mantissa and the exponent (ScanDigits). Leading zeros are skipped;
// of the significant digits the first 32 are kept in a fixed buffer, and only the first 19 decimal or 16
// hexadecimal ones take part in the value: the rest are dropped without rounding, raising the exponent.
// Exponent digits are accumulated while the exponent is below the clamp and ignored after that; the
// clamp applies once more to the scale exponent, the written exponent and the digit adjustment combined
// (so 0.<many zeros>1e<as many> is 1, not zero). A decimal mantissa becomes its exact integer through the runtime's __ZBuf2LD and
// is then scaled by 10^E in the software 80-bit arithmetic (ScaleByPowerOfTen); a hexadecimal mantissa is
// placed into the significand directly (HexDigitsToExtended). strtod rounds the 80-bit value to double.
//
// Limits. The value is exact for up to 19 decimal digits with an exponent that keeps it an integer below
// 2^64, and for up to 16 hexadecimal digits. Otherwise the scaling rounds (its division truncates), and
// the double can differ from the correctly rounded one by one unit in the last place.
//
// Safety. Every character is read at most once or twice, never past the terminating NUL; the buffers
// are fixed arrays on the stack; digit and exponent counts are kept in 64 bits and clamped, so no text,
// however long, overflows them. Wide text is 16-bit units; a unit above 255 belongs to no class, whatever
// its low byte.
#include <ctype.h>

#include <type_traits>

#include "../extended/extended.h"
#include "bits.h"
#include "numerics_impl.h"
#include "numtext.h"
#include "runtime_services.h"

namespace numerics::numtext {
namespace {

// ScanNumberPrefix flags.
constexpr unsigned kPrefixMinus = 0x01;
constexpr unsigned kPrefixHex = 0x10;
constexpr unsigned kPrefixNan = 0x20;
constexpr unsigned kPrefixInfinity = 0x40;
constexpr unsigned kPrefixIncomplete = 0x80;

// Digit-scanner flags.
constexpr unsigned kExponentMinus = 0x02;
constexpr unsigned kDigitSeen = 0x04;
constexpr unsigned kPointSeen = 0x08;

constexpr unsigned kLetterOrDigit = IS_DIGIT | IS_UPPER | IS_LOWER;
constexpr int kDigitBuffer = 32;

// Exponents beyond these give infinity or zero in any case; clamping keeps them in an int. The written
// exponent is kept below ten times the clamp, so that the digit adjustments (at most the text's length)
// added to it stay far inside 64 bits.
constexpr int64_t kExponentClamp = 1000000000;

template <class Char>
inline unsigned ClassOf(Char c) {
  const auto u = static_cast<std::make_unsigned_t<Char>>(c);
  return u > 255 ? 0 : _IsTable[u + 1];
}

// Either case of the lower-case letter l.
template <class Char>
inline bool IsLetter(Char c, char l) {
  return c == l || c == l - 'a' + 'A';
}

// The position after the letters of `word` (either case, letter by letter), or null at the first
// mismatch; a NUL mismatches, so nothing is read past the text.
template <class Char>
const Char *MatchWord(const Char *s, const char *word) {
  for (; *word; ++word, ++s)
    if (!IsLetter(*s, *word)) return nullptr;
  return s;
}

template <class Char>
const Char *ScanNumberPrefix(const Char *s, unsigned *flags) {
  unsigned f = 0;
  while (ClassOf(*s) & IS_SPACE) ++s;
  if (*s == '+') {
    ++s;
  } else if (*s == '-') {
    ++s;
    f |= kPrefixMinus;
  }
  if (IsLetter(*s, 'i')) {
    if (const Char *t = MatchWord(s, "inf")) {
      f |= kPrefixInfinity;
      s = t;
      if (const Char *u = MatchWord(s, "inity")) s = u;
    } else {
      f |= kPrefixIncomplete;
    }
  } else if (IsLetter(*s, 'n')) {
    if (const Char *t = MatchWord(s, "nan")) {
      f |= kPrefixNan;
      s = t;
      if (*s == '(') {
        const Char *u = s + 1;
        while ((ClassOf(*u) & kLetterOrDigit) || *u == '_') ++u;
        if (*u == ')') s = u + 1;
      }
    } else {
      f |= kPrefixIncomplete;
    }
  } else if (s[0] == '0' && IsLetter(s[1], 'x')) {
    f |= kPrefixHex;
    s += 2;
  }
  *flags = f;
  return s;
}

// What the digit scanners found: n significant digits (the first min(n, 32) in the buffer), the scale
// exponent e (decimal, or binary for hexadecimal text) and the end position; after the adjustments, n
// is at most the kept maximum and the kept digits have no trailing zero.
template <class Char>
struct DigitScan {
  int64_t n = 0;
  int64_t e = 0;
  const Char *end = nullptr;
  bool found = false;
};

template <bool kHex, class Char>
DigitScan<Char> ScanDigits(const Char *s, Char *buffer) {
  constexpr unsigned digit_class = kHex ? IS_HEX : IS_DIGIT;
  constexpr int64_t kept_max = kHex ? 16 : 19;
  constexpr int64_t step = kHex ? 4 : 1;  // a dropped digit raises the exponent by this
  DigitScan<Char> r;
  const unsigned char *table = _IsTable + 1;
  auto is_digit = [table](Char c) {
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    if constexpr (sizeof(Char) > 1) {
      if (u > 255) return false;
    }
    return (table[u] & digit_class) != 0;
  };
  // One walk: the integer digits, a point, the fraction digits (a second point ends the mantissa).
  // Zeros before the first significant digit are not kept; the first 32 significant digits are.
  unsigned f = 0;
  int64_t fraction = 0;
  int64_t n = 0;
  auto digit = [&](Char c) {
    f |= kDigitSeen;
    if (n == 0 && c == '0') return;
    if (n < kDigitBuffer) buffer[n] = c;
    ++n;
  };
  for (; is_digit(*s); ++s) digit(*s);
  if (*s == '.') {
    f |= kPointSeen;
    for (++s; is_digit(*s); ++s) {
      ++fraction;
      digit(*s);
    }
  }
  r.n = n;
  if (!(f & kDigitSeen)) return r;
  r.found = true;

  int64_t x = 0;
  if (IsLetter(*s, kHex ? 'p' : 'e')) {
    // The sign of the exponent follows the data: taken without a branch.
    const Char *t = s + 1;
    const bool minus = *t == '-';
    f |= minus ? kExponentMinus : 0;
    t += (minus || *t == '+') ? 1 : 0;
    if (ClassOf(*t) & IS_DIGIT) {
      for (; ClassOf(*t) & IS_DIGIT; ++t)
        if (x < kExponentClamp) x = 10 * x + (*t - '0');
      if (f & kExponentMinus) x = -x;
      s = t;
    }
  }
  r.end = s;
  r.e = x - step * fraction;
  if (r.n > kept_max) {
    r.e += step * (r.n - kept_max);
    r.n = kept_max;
  }
  while (r.n > 0 && buffer[r.n - 1] == '0') {
    --r.n;
    r.e += step;
  }
  return r;
}

// The kept hexadecimal digits times 2^e, exactly: the digits fill the significand from bit 63 down, which
// is then normalised. Beyond the 15-bit exponent range the value becomes infinity, or a denormal (the
// bits shifted out dropped) or zero.
Extended HexDigitsToExtended(const char *digits, int n, int64_t e, int64_t *unbiased) {
  uint64_t sig = 0;
  for (int i = 0; i < n; ++i) {
    const char c = digits[i];
    const unsigned v = (ClassOf(c) & IS_DIGIT) ? static_cast<unsigned>(c - '0')
                                              : static_cast<unsigned>(tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    sig |= static_cast<uint64_t>(v) << (60 - 4 * i);
  }
  const int s = __builtin_clzll(sig);
  sig <<= s;
  *unbiased = e + 4 * n - 1 - s;
  const int64_t biased = *unbiased + ext80::kBias;
  if (biased >= 0x7FFF) return Extended{ext80::kIntegerBit, 0x7FFF};
  if (biased <= 0) {
    const int64_t shift = 1 - biased;
    return Extended{shift >= 64 ? 0 : sig >> shift, 0};
  }
  return Extended{sig, static_cast<uint16_t>(biased)};
}

// Steps common to both scanners once the kept digits are narrow characters.
TextScanStatus Finish(char *digits, int n, int64_t e, bool hex, bool negative, ExtendedReal *out) {
  const int minus = negative ? SCAN_NEGATIVE : 0;
  if (n == 0) {
    Store(out, Extended{0, 0});
    return SCAN_ZERO | minus;
  }
  Extended v;
  int64_t lead;
  if (hex) {
    int64_t unbiased;
    v = HexDigitsToExtended(digits, n, e, &unbiased);
    lead = unbiased + n - 1;
  } else {
    digits[n] = '\0';
    ExtendedReal integer;
    ZBufToExtended(digits, &integer);
    v = Load(&integer);
    if (e > kExponentClamp) e = kExponentClamp;
    if (e < -kExponentClamp) e = -kExponentClamp;
    if (e != 0) ScaleByPowerOfTen(&v, static_cast<int>(e));
    lead = e + n - 1;
  }
  if (negative) v.se |= ext80::kSignBit;
  Store(out, v);
  if (lead > 4932) return SCAN_OVERFLOW | minus;
  if (lead < -4932) return SCAN_UNDERFLOW | minus;
  return SCAN_FINITE;
}

template <class Char>
void StoreEnd(Char **end, const Char *position) {
  if (end) *end = const_cast<Char *>(position);
}

// The scanner over narrow or wide text.
template <class Char>
TextScanStatus ScanText(const Char *text, ExtendedReal *out, Char **end) {
  unsigned flags;
  const Char *s = ScanNumberPrefix(text, &flags);
  const bool negative = flags & kPrefixMinus;
  const int minus = negative ? SCAN_NEGATIVE : 0;
  if (flags & kPrefixIncomplete) {
    Store(out, Extended{0, 0});
    StoreEnd(end, text);
    return SCAN_ZERO | minus;
  }
  if (flags & (kPrefixNan | kPrefixInfinity)) {
    const bool nan = flags & kPrefixNan;
    Store(out, Extended{nan ? ext80::kIntegerBit : 0, static_cast<uint16_t>(0x7FFF | (negative ? ext80::kSignBit : 0))});
    StoreEnd(end, s);
    return (nan ? SCAN_NAN : SCAN_INFINITY) | minus;
  }
  const bool hex = flags & kPrefixHex;
  Char kept[kDigitBuffer + 1];
  char digits[kDigitBuffer];
  // Narrow text is scanned straight into the digit buffer.
  Char *into = kept;
  if constexpr (std::is_same_v<Char, char>) into = digits;
  const DigitScan<Char> r = hex ? ScanDigits<true>(s, into) : ScanDigits<false>(s, into);
  if (!r.found) {
    // No digit: no number, unless a "0x" prefix was read, whose "0" is the number.
    StoreEnd(end, hex ? s - 1 : text);
    Store(out, Extended{0, 0});
    return SCAN_ZERO | minus;
  }
  StoreEnd(end, r.end);
  const int n = static_cast<int>(r.n);
  if constexpr (!std::is_same_v<Char, char>) {
    // The kept digits and a zero unit become the narrow digit buffer through the runtime's narrowing;
    // only digits (codes below 128) reach it, so every unit has its narrow form.
    kept[n] = 0;
    _unitoa(digits, kept, kDigitBuffer);
  }
  return Finish(digits, n, r.e, hex, negative, out);
}

// strtod's rounding and range errors on the scanner's result.
double ToDouble(TextScanStatus status, const ExtendedReal &x) {
  const int kind = status & SCAN_KIND_MASK;
  const uint64_t minus = (status & SCAN_NEGATIVE) ? 0x8000000000000000ull : 0;
  if (kind == SCAN_ZERO) return FromBits(minus);
  if (kind == SCAN_NAN) return FromBits(Bits(nm___d_posqnan) | minus);
  if (kind == SCAN_INFINITY) return FromBits(Bits(nm___d_infinity) | minus);
  const Extended v = Load(&x);
  const unsigned b = ext80::ExponentOf(v);
  const uint64_t sign = (v.se & ext80::kSignBit) ? 0x8000000000000000ull : 0;
  if (b >= 0x43FF) {
    __set_ERANGE();
    return FromBits(Bits(_HugeValue) ^ sign);
  }
  const uint64_t bits = ext80::ToDoubleBits(v);
  const unsigned field = static_cast<unsigned>(bits >> 52) & 0x7FF;
  if (kind == SCAN_OVERFLOW || b < 0x3BCD || field == 0 || field == 0x7FF) __set_ERANGE();
  return FromBits(bits);
}

}  // namespace
}  // namespace numerics::numtext

using namespace numerics;
using namespace numerics::numtext;

extern "C" {

TextScanStatus nm___Strtold(const char *text, ExtendedReal *value, char **end) {
  return ScanText(text, value, end);
}

TextScanStatus nm___wStrtold(const char16_t *text, ExtendedReal *value, char16_t **end) {
  return ScanText(text, value, end);
}

double nm_strtod(const char *text, char **end) {
  ExtendedReal x;
  const TextScanStatus status = nm___Strtold(text, &x, end);
  return ToDouble(status, x);
}

double nm_wcstod(const char16_t *text, char16_t **end) {
  ExtendedReal x;
  const TextScanStatus status = nm___wStrtold(text, &x, end);
  return ToDouble(status, x);
}

double nm_atof(const char *text) { return nm_strtod(text, nullptr); }

double nm__wtof(const char16_t *text) { return nm_wcstod(text, nullptr); }

void nm___cnvs2d(const char *text, double *result) { *result = nm_strtod(text, nullptr); }

TextToDoubleConverter nm___get__cnvs2d(void) { return &nm___cnvs2d; }

}  // extern "C"
