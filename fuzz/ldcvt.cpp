// __LDcvt with any ConversionControl settings on any 80-bit bit pattern, or on a double widened by
// __iFDLD. The output buffer is a heap block of exactly the size the chosen style may need: L + 3 bytes
// for the F style, |scale| + L + 9 for the E style, the larger of the two for the G style (which picks
// either), 4 for a NaN or an infinity; L is the significant-digit limit of the flags.
// Properties: nothing is written past that block; the text ends with a NUL right after its lead_chars +
// tail_chars characters; the counts are not negative; sign is 0 or -1 (-1 only with the sign bit set);
// the flags come back as given, with CVT_SPECIAL added exactly for NaN and infinity. For a double in the
// E or F style with 17 or more significant digits asked for, the text the buffer and the counts stand
// for, with the point put back at point_position under CVT_DIGITS_ONLY, reads back through strtod to the
// same double.
#include <algorithm>
#include <cmath>
#include <memory>

#include "fuzz_support.h"

using namespace fuzz;

namespace {

constexpr int kSignificant = 17;  // digits that identify every double

// The number the E-style text stands for, as text strtod reads; empty when the layout is wrong.
std::string ExponentNumber(std::string text, const ConversionControl &cc) {
  // At most four exponent digits are written, whatever the width.
  if (cc.exponent_width < 1) return "";
  const size_t w = static_cast<size_t>(std::min(cc.exponent_width, 4));
  const size_t letter = cc.exponent_char != 0 ? 1 : 0;
  if (text.size() < w + 1 + letter) return "";
  const std::string exponent = text.substr(text.size() - w - 1);
  if (exponent[0] != '+' && exponent[0] != '-') return "";
  text.resize(text.size() - w - 1);
  if (letter) {
    if (text.back() != static_cast<char>(cc.exponent_char)) return "";
    text.pop_back();
  }
  if (cc.flags & CVT_DIGITS_ONLY) {
    if (cc.point_position < 0 || static_cast<size_t>(cc.point_position) > text.size()) return "";
    text.insert(static_cast<size_t>(cc.point_position), ".");
  }
  return text + "e" + exponent;
}

// The number the F-style text stands for: the value times 10^scale.
std::string FixedNumber(std::string text, const ConversionControl &cc) {
  if (cc.flags & CVT_DIGITS_ONLY) {
    if (cc.point_position <= 0) {
      text = "0." + text;
    } else {
      if (static_cast<size_t>(cc.point_position) > text.size()) return "";
      text.insert(static_cast<size_t>(cc.point_position), ".");
    }
  }
  return text + "e" + std::to_string(-static_cast<long long>(cc.scale));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const auto ldcvt = Fn<void(const ExtendedReal *, ConversionControl *, char *)>("__LDcvt");
  static const auto widen = Fn<void(const double *, ExtendedReal *)>("__iFDLD");
  static const auto strtod = Fn<double(const char *, char **)>("strtod");

  Input in(data, size);
  const uint8_t mode = in.Take<uint8_t>();
  const bool from_double = mode & 1;
  ExtendedReal value;
  double x = 0;
  if (from_double) {
    x = in.Take<double>();
    widen(&x, &value);
  } else {
    for (unsigned char &b : value.bytes) b = in.Take<uint8_t>();
  }
  ConversionControl cc;
  std::memset(&cc, 0x5A, sizeof cc);  // the output fields must all be written
  cc.digits = in.Count();
  // The scale sizes the E-style buffer: mostly small, at most 2^16 either way.
  cc.scale = mode & 2 ? static_cast<int16_t>(in.Take<uint16_t>()) : static_cast<int8_t>(in.Take<uint8_t>());
  cc.flags = mode & 4 ? in.Take<int32_t>() : in.Take<uint8_t>();
  cc.exponent_char = mode & 8 ? in.Take<int32_t>() : "eE\0G"[in.Take<uint8_t>() & 3];
  cc.exponent_width = mode & 16 ? in.Take<int32_t>() : in.Take<uint8_t>() % 6;
  const ConversionControl given = cc;

  int limit = cc.flags & CVT_EXTENDED ? 23 : 20;
  if (cc.flags & CVT_MORE_DIGITS) limit *= 2;
  const bool special = (SignExponent(value) & 0x7FFF) == 0x7FFF;
  const size_t fixed_size = static_cast<size_t>(limit) + 3;
  const size_t exponent_size = static_cast<size_t>(std::abs(cc.scale)) + static_cast<size_t>(limit) + 9;
  const bool f_style = cc.flags & CVT_F, g_style = !f_style && (cc.flags & CVT_G);
  const size_t buffer_size = special   ? 4
                             : f_style ? fixed_size
                             : g_style ? std::max(fixed_size, exponent_size)
                                       : exponent_size;
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  std::memset(buffer.get(), 0x5A, buffer_size);
  ldcvt(&value, &cc, buffer.get());

  Check(cc.lead_chars >= 0 && cc.lead_zeros >= 0 && cc.tail_chars >= 0 && cc.tail_zeros >= 0,
        "negative count: %d %d %d %d", cc.lead_chars, cc.lead_zeros, cc.tail_chars, cc.tail_zeros);
  const size_t written = static_cast<size_t>(cc.lead_chars) + static_cast<size_t>(cc.tail_chars);
  Check(written < buffer_size && buffer[written] == '\0', "%zu characters and no NUL after them in %zu bytes",
        written, buffer_size);
  Check(cc.sign == 0 || (cc.sign == -1 && (SignExponent(value) >> 15)), "sign %d for %s", cc.sign,
        Text(value).c_str());
  Check(cc.flags == (given.flags | (special ? CVT_SPECIAL : 0)), "flags %#x from %#x", cc.flags, given.flags);
  Check(cc.digits == given.digits && cc.scale == given.scale && cc.exponent_char == given.exponent_char,
        "an input field was changed");
  if (special) {
    Check(written == 3 && cc.lead_chars == 3, "%zu characters for a NaN or an infinity", written);
    return 0;
  }

  // The round trip, for a double in the E or F style. CVT_G, even beside CVT_F, lets the fixed layout
  // drop the fraction digits past the kept ones, so it is left out.
  const bool e_style = !f_style && !g_style && (cc.flags & CVT_E);
  const bool plain_f = f_style && !(cc.flags & CVT_G);
  if (!from_double || !(e_style || plain_f) || !std::isfinite(x)) return 0;
  // The F style's first scaling is at least 7 below the decimal exponent, which log10 may place one too
  // high.
  const long long magnitude = x == 0 ? 0 : static_cast<long long>(std::floor(std::log10(std::fabs(x))));
  // strtod takes exponents below 2000 exactly (the F style's text carries -scale as its exponent); the
  // E style's exponents have at most four digits.
  if (std::abs(cc.scale) >= 2000) return 0;
  // Significant digits asked for; for the F style from the decimal exponent, which log10 may place one
  // too high, hence the margin.
  const long long asked = e_style ? (cc.scale > 0 ? 1LL + cc.digits : static_cast<long long>(cc.digits) + cc.scale)
                                  : static_cast<long long>(cc.digits) + cc.scale + magnitude;
  if (x != 0 && asked < kSignificant + (f_style ? 1 : 0)) return 0;
  if (x == 0 && cc.digits < 0) return 0;
  if (static_cast<long long>(cc.lead_zeros) + cc.tail_zeros > 100000) return 0;  // not worth building
  const std::string text = Pieces(buffer.get(), cc.lead_chars, cc.lead_zeros, cc.tail_chars, cc.tail_zeros);
  std::string number = e_style ? ExponentNumber(text, cc) : FixedNumber(text, cc);
  Check(!number.empty(), "the text %s does not have the layout of its style", text.c_str());
  if (cc.sign) number = "-" + number;
  char *end;
  const double back = strtod(number.c_str(), &end);
  Check(static_cast<size_t>(end - number.c_str()) == number.size(), "strtod stops early in %s", number.c_str());
  Check(x == 0 ? back == 0 : Bits(back) == Bits(x), "%a (%.17g) gives %s (%s), which reads back as %a", x, x,
        text.c_str(), number.c_str(), back);
  return 0;
}
