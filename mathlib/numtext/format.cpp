// Digit-string formatting on __LDcvt: ecvt and fcvt (bare digits with the point position and the sign,
// in the runtime's conversion buffer), gcvt (a complete %g-style number in the caller's buffer), their
// wide forms, the printf formatter _EFG_Format over the runtime's PrintSpec, and the small converters
// __cnvd2f and __cnvd2ld with the address getters.
//
// Doubles enter the 80-bit form exactly (__iFDLD's conversion); each entry point only fills a
// ConversionControl and lays out what __LDcvt returns. The zero runs that __LDcvt describes by counts are
// written out only by gcvt (into the caller's buffer); ecvt and fcvt pad their digits with zeros only
// while the string stays below 19 characters, and _EFG_Format hands the counts to the runtime's printf.
#include <string.h>

#include "../extended/extended.h"
#include "bits.h"
#include "numerics_impl.h"
#include "runtime_services.h"

namespace numerics::numtext {
namespace {

ConversionControl Control(int digits, int scale, int flags, int exponent_char, int exponent_width) {
  ConversionControl cc{};
  cc.digits = digits;
  cc.scale = scale;
  cc.flags = flags;
  cc.exponent_char = exponent_char;
  cc.exponent_width = exponent_width;
  return cc;
}

// The worker of ecvt and fcvt: style letter "F" for fcvt, "G" for ecvt.
char *DigitsOfDouble(double x, int count, int *point, int *sign, char letter, char *buffer) {
  ExtendedReal v;
  Store(&v, ext80::FromDouble(x));
  ConversionControl cc = letter == 'F' ? Control(count, 0, CVT_F | CVT_DIGITS_ONLY, letter, 0)
                                       : Control(count, 1, CVT_G | CVT_DIGITS_ONLY, letter, 0);
  nm___LDcvt(&v, &cc, buffer);
  *point = cc.point_position;
  *sign = cc.sign;
  return buffer;
}

// Appends "0" characters to a digit string until it has n characters, while n is below 19; a string
// that does not begin with a digit (nan, inf) or is already long enough is left alone.
void PadWithZeros(char *buffer, int64_t n) {
  if (n >= 19 || !(_IsTable[static_cast<unsigned char>(buffer[0]) + 1] & IS_DIGIT)) return;
  int64_t length = static_cast<int64_t>(strlen(buffer));
  while (length < n) buffer[length++] = '0';
  buffer[length] = '\0';
}

}  // namespace
}  // namespace numerics::numtext

using namespace numerics;
using namespace numerics::numtext;

extern "C" {

char *nm_ecvt(double x, int count, int *point, int *sign) {
  char *buffer = DigitsOfDouble(x, count, point, sign, 'G', __CVTBuffer());
  PadWithZeros(buffer, count);
  return buffer;
}

char *nm_fcvt(double x, int count, int *point, int *sign) {
  char *buffer = DigitsOfDouble(x, count, point, sign, 'F', __CVTBuffer());
  PadWithZeros(buffer, static_cast<int64_t>(count) + *point);
  return buffer;
}

// The conversion buffer is aligned for 16-bit units and holds the widened digits (at most 23 and a NUL).
char16_t *nm__wecvt(double x, int count, int *point, int *sign) {
  char *buffer = nm_ecvt(x, count, point, sign);
  return _atouni(reinterpret_cast<char16_t *>(buffer), buffer);
}

char16_t *nm__wfcvt(double x, int count, int *point, int *sign) {
  char *buffer = nm_fcvt(x, count, point, sign);
  return _atouni(reinterpret_cast<char16_t *>(buffer), buffer);
}

// %g with `count` significant digits (40 at most), no trailing zeros, at least three exponent digits.
// The caller's buffer holds min(max(count, 0), 310) + 10 characters (a double has at most 309 integer
// digits; a count of 0 or below still writes "0E+000").
char *nm_gcvt(double x, int count, char *buffer) {
  ExtendedReal v;
  Store(&v, ext80::FromDouble(x));
  ConversionControl cc = Control(count, 1, CVT_G | CVT_MORE_DIGITS, 'E', 0);
  char local[64];
  nm___LDcvt(&v, &cc, local);
  char *out = buffer;
  if (cc.sign == -1) *out++ = '-';
  memcpy(out, local, static_cast<size_t>(cc.lead_chars));
  out += cc.lead_chars;
  memset(out, '0', static_cast<size_t>(cc.lead_zeros));
  out += cc.lead_zeros;
  memcpy(out, local + cc.lead_chars, static_cast<size_t>(cc.tail_chars));
  out += cc.tail_chars;
  *out = '\0';
  return buffer;
}

// gcvt into the caller's buffer of 16-bit units (as many units as gcvt's buffer has bytes), widened in place.
char16_t *nm__wgcvt(double x, int count, char16_t *buffer) {
  char *narrow = reinterpret_cast<char *>(buffer);
  nm_gcvt(x, count, narrow);
  return _atouni(buffer, narrow);
}

// The e, f and g conversions of the runtime's printf. The text goes to buffer + 1 (at most 34 bytes
// there); buffer[prefix_count] receives the sign character, if any.
char *nm__EFG_Format(char *buffer, PrintArgPointer *args, PrintSpec *spec) {
  const unsigned char conversion = spec->conversion;
  int precision = spec->precision;
  int flags, scale, exponent_char = conversion;
  if ((conversion | 0x20) == 'g') {
    if (precision == 0) precision = 1;
    flags = CVT_G;
    scale = 1;
    exponent_char = conversion - 2;
  } else if ((conversion | 0x20) == 'e') {
    flags = CVT_E;
    scale = 1;
  } else {
    flags = CVT_F;
    scale = 0;
  }
  if (!(conversion & 0x20)) flags |= CVT_UPPER;
  if (spec->flag_bits & PRINT_ALT) flags |= CVT_ALT;

  ExtendedReal v;
  if (spec->modifier_bits & PRINT_LONG_DOUBLE) {
    memcpy(v.bytes, *args, sizeof v.bytes);
    *args += 12;
    flags |= CVT_EXTENDED;
  } else {
    double x;
    memcpy(&x, *args, sizeof x);
    *args += 8;
    Store(&v, ext80::FromDouble(x));
  }
  if (precision == -1) precision = 6;

  ConversionControl cc = Control(precision, scale, flags, exponent_char, 2);
  nm___LDcvt(&v, &cc, buffer + 1);

  spec->lead_chars = cc.lead_chars;
  spec->lead_zeros = cc.lead_zeros;
  spec->tail_chars = cc.tail_chars;
  spec->tail_zeros = cc.tail_zeros;
  if (cc.flags & CVT_SPECIAL) spec->pad_char = ' ';

  char sign = 0;
  if (cc.sign == -1) sign = '-';
  else if (spec->flag_bits & PRINT_PLUS) sign = '+';
  else if (spec->flag_bits & PRINT_SPACE) sign = ' ';
  if (sign) buffer[spec->prefix_count++] = sign;
  return buffer;
}

EFGFormatter nm___get_EFG_Format(void) { return &nm__EFG_Format; }

// 0 and the float stored for zero, for values whose upper half (less the sign) is zero, and for the
// normal float range; 1 and nothing stored for anything too large, too small, or infinite. A NaN gives a
// float NaN of the same sign (quiet, with the payload's top bits) and 0.
int nm___cnvd2f(const double *value, float *result) {
  const double x = *value;
  const uint64_t bits = Bits(x);
  const uint32_t high = static_cast<uint32_t>(bits >> 32) & 0x7FFFFFFFu;
  constexpr double kFloatMax = __builtin_bit_cast(double, 0x47EFFFFFE0000000ull);
  constexpr double kFloatMin = __builtin_bit_cast(double, 0x3810000000000000ull);
  if (high >= 0x7FF00000u && (high > 0x7FF00000u || static_cast<uint32_t>(bits) != 0)) {
    const uint32_t sign = static_cast<uint32_t>(bits >> 32) & 0x80000000u;
    *result = FloatFromBits(sign | 0x7FC00000u | static_cast<uint32_t>(bits >> 29 & 0x003FFFFFu));
    return 0;
  }
  if (high == 0 || (x > 0 && x <= kFloatMax && x >= kFloatMin) || (x < 0 && x >= -kFloatMax && x <= -kFloatMin)) {
    *result = static_cast<float>(x);
    return 0;
  }
  return 1;
}

void nm___cnvd2ld(const double *value, ExtendedReal *result) { Store(result, ext80::FromDouble(*value)); }

DoubleToExtendedConverter nm___get__cnvd2ld(void) { return &nm___cnvd2ld; }

}  // extern "C"
