// The digit-string formatters on any double (or 80-bit value) with any count: _EFG_Format for every
// conversion letter (e E f F g G, and others, which take the f path) with any precision, flags and
// modifier bits; ecvt, fcvt, gcvt and _wecvt, _wfcvt, _wgcvt.
// Properties: _EFG_Format writes within its output buffer, a heap block of 1 + L + 10 bytes for the e and
// g conversions and 1 + L + 3 for the f ones (L = 20, 23 for a long double), reads exactly its 8 or 12
// argument bytes and advances the argument pointer by them, leaves the runtime's bytes of the PrintSpec
// alone and stores a sign slot exactly when there is a sign to show. ecvt and fcvt give digits only (or
// nan, inf), at most 20 of them (the limit of the conversion buffer's promise), exactly the count for
// ecvt counts from 1 to 18, at least one but for ecvt with a count of 0 or below; the wide forms give the same characters. gcvt writes within min(count, 310) +
// 10 bytes (counts below 0 taken as 0), strtod reads the whole text, and with 17 or more digits back to
// the same double.
#include <algorithm>
#include <cmath>
#include <memory>

#include "fuzz_support.h"

using namespace fuzz;

namespace {

using CvtFn = char *(double, int, int *, int *);
using WCvtFn = char16_t *(double, int, int *, int *);

void FormatOnce(Input &in, double x) {
  static const auto efg = Fn<char *(char *, PrintArgPointer *, PrintSpec *)>("_EFG_Format");
  const uint8_t letter = in.Take<uint8_t>();
  PrintSpec spec;
  std::memset(&spec, 0xA5, sizeof spec);
  spec.flag_bits = in.Take<uint8_t>();
  spec.modifier_bits = in.Take<uint8_t>();
  spec.precision = in.Count();
  spec.prefix_count = 0;
  spec.conversion = letter < 0xF0 ? "eEfFgG"[letter % 6] : letter;
  spec.pad_char = '*';
  const PrintSpec given = spec;
  const bool extended = spec.modifier_bits & PRINT_LONG_DOUBLE;
  const size_t arg_size = extended ? 12 : 8;
  std::unique_ptr<unsigned char[]> args(new unsigned char[arg_size]);
  if (extended) {
    for (size_t i = 0; i < 10; ++i) args[i] = in.Take<uint8_t>();
    args[10] = args[11] = 0;
  } else {
    std::memcpy(args.get(), &x, 8);
  }
  const int limit = extended ? 23 : 20;
  const int lower = spec.conversion | 0x20;
  const size_t size = 1 + static_cast<size_t>(limit) + (lower == 'e' || lower == 'g' ? 10 : 3);
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memset(buffer.get(), 0x5A, size);
  PrintArgPointer p = args.get();
  Check(efg(buffer.get(), &p, &spec) == buffer.get(), "_EFG_Format returns another address");
  Check(p == args.get() + arg_size, "argument pointer advanced by %td", p - args.get());
  Check(spec.lead_chars >= 0 && spec.lead_zeros >= 0 && spec.tail_chars >= 0 && spec.tail_zeros >= 0,
        "negative count");
  const size_t written = 1 + static_cast<size_t>(spec.lead_chars) + static_cast<size_t>(spec.tail_chars);
  Check(written < size && buffer[written] == '\0', "no NUL after %zu characters in %zu bytes", written, size);
  const unsigned char *now = reinterpret_cast<const unsigned char *>(&spec);
  const unsigned char *before = reinterpret_cast<const unsigned char *>(&given);
  for (size_t offset : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 44, 46, 47})
    Check(now[offset] == before[offset], "PrintSpec byte %zu changed", offset);
  Check(spec.prefix_count == 0 || spec.prefix_count == 1, "prefix_count %d", spec.prefix_count);
  if (spec.prefix_count == 1)
    Check(buffer[0] == '-' || (buffer[0] == '+' && (spec.flag_bits & PRINT_PLUS)) ||
              (buffer[0] == ' ' && (spec.flag_bits & PRINT_SPACE)),
          "sign slot %#x with flag bits %#x", buffer[0], spec.flag_bits);
  else
    Check(!(spec.flag_bits & (PRINT_PLUS | PRINT_SPACE)), "no sign slot with flag bits %#x", spec.flag_bits);
  const bool special = extended ? (args[9] & 0x7F) == 0x7F && args[8] == 0xFF : !std::isfinite(x);
  Check(spec.pad_char == (special ? ' ' : '*'), "pad_char %#x", spec.pad_char);
}

void DigitsOnce(Input &in, double x) {
  static const auto ecvt = Fn<CvtFn>("ecvt");
  static const auto fcvt = Fn<CvtFn>("fcvt");
  static const auto wecvt = Fn<WCvtFn>("_wecvt");
  static const auto wfcvt = Fn<WCvtFn>("_wfcvt");
  const int count = in.Count();
  for (int which = 0; which < 2; ++which) {
    int point = 0x5A5A, sign = 0x5A5A;
    const std::string digits = (which ? fcvt : ecvt)(x, count, &point, &sign);
    Check(digits.size() <= 20, "%s of %a with %d: %zu characters", which ? "fcvt" : "ecvt", x, count, digits.size());
    Check(sign == 0 || (sign == -1 && std::signbit(x)), "sign %d", sign);
    if (std::isfinite(x)) {
      // Empty only when ecvt is asked for no digit and the value rounds up to the next power of ten below 1.
      Check((!digits.empty() || (!which && count <= 0)) && digits.find_first_not_of("0123456789") == std::string::npos,
            "%s of %a with %d: \"%s\"", which ? "fcvt" : "ecvt", x, count, digits.c_str());
      if (!which && count >= 1 && count < 19)
        Check(digits.size() == static_cast<size_t>(count), "ecvt of %a with %d: %s", x, count, digits.c_str());
    } else {
      Check(digits == (std::isnan(x) ? "nan" : "inf") && point == 0, "%s of %a: %s", which ? "fcvt" : "ecvt", x,
            digits.c_str());
    }
    int wpoint, wsign;
    const char16_t *wide = (which ? wfcvt : wecvt)(x, count, &wpoint, &wsign);
    Check(wpoint == point && wsign == sign, "wide form: point %d sign %d, narrow %d %d", wpoint, wsign, point, sign);
    for (size_t i = 0; i <= digits.size(); ++i)
      Check(wide[i] == static_cast<unsigned char>(digits.c_str()[i]), "wide form differs at %zu", i);
  }
}

void GcvtOnce(Input &in, double x) {
  static const auto gcvt = Fn<char *(double, int, char *)>("gcvt");
  static const auto wgcvt = Fn<char16_t *(double, int, char16_t *)>("_wgcvt");
  static const auto strtod = Fn<double(const char *, char **)>("strtod");
  const int count = in.Count();
  const size_t size = static_cast<size_t>(std::min(std::max(count, 0), 310)) + 10;
  std::unique_ptr<char[]> buffer(new char[size]);
  Check(gcvt(x, count, buffer.get()) == buffer.get(), "gcvt returns another address");
  const size_t n = strnlen(buffer.get(), size);
  Check(n < size, "no NUL in %zu bytes", size);
  char *end;
  const double back = strtod(buffer.get(), &end);
  Check(end == buffer.get() + n, "gcvt of %a with %d: strtod stops early in %s", x, count, buffer.get());
  if (count >= 17 && !std::isnan(x))
    Check(x == 0 ? back == 0 : Bits(back) == Bits(x), "gcvt of %a (%.17g) with %d: %s reads back as %a", x, x, count,
          buffer.get(), back);
  std::unique_ptr<char16_t[]> wide(new char16_t[size]);
  Check(wgcvt(x, count, wide.get()) == wide.get(), "_wgcvt returns another address");
  for (size_t i = 0; i <= n; ++i)
    Check(wide[i] == static_cast<unsigned char>(buffer[i]), "_wgcvt differs at %zu", i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const double x = in.Take<double>();
  FormatOnce(in, x);
  DigitsOnce(in, x);
  GcvtOnce(in, x);
  return 0;
}
