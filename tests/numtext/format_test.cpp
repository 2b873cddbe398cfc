// Digit-string formatting: ecvt, fcvt, gcvt and their wide forms, the printf formatter _EFG_Format over
// a PrintSpec, __cnvd2f, __cnvd2ld and the address getters; the C library's printf as the reference on
// values whose scaling is exact.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numtext_test.h"
#include "x87_reference.h"

namespace numerics_test {
namespace {

using CvtFn = char *(double, int, int *, int *);
using WCvtFn = char16_t *(double, int, int *, int *);
using GcvtFn = char *(double, int, char *);
using WGcvtFn = char16_t *(double, int, char16_t *);
using EfgFn = char *(char *, PrintArgPointer *, PrintSpec *);

// One _EFG_Format call: the conversion letter, flags ("#", "+", " "), precision (-1: none), the value as
// a double or, with `extended`, as an 80-bit long double; gives the text the sign slot, the buffer and the
// counts stand for (not built when its zero runs are huge), and the PrintSpec afterwards.
struct Formatted {
  std::string text;
  PrintSpec spec;
  ptrdiff_t advance;
};

class Formatter {
 public:
  explicit Formatter(const numerics_test::Library &lib) : efg_(lib.Fn<EfgFn>("_EFG_Format")) {}

  Formatted Run(char conversion, const char *flags, int precision, long double value, bool extended) const {
    PrintSpec spec;
    std::memset(&spec, 0xAA, sizeof spec);  // the runtime's bytes, which must stay as they are
    spec.flag_bits = 0;
    for (const char *f = flags; *f; ++f)
      spec.flag_bits |= *f == '#' ? PRINT_ALT : *f == ' ' ? PRINT_SPACE : *f == '+' ? PRINT_PLUS : 0;
    spec.modifier_bits = extended ? PRINT_LONG_DOUBLE : 0;
    spec.precision = precision;
    spec.prefix_count = 0;
    spec.conversion = static_cast<unsigned char>(conversion);
    spec.pad_char = '*';
    unsigned char args[32] = {};
    if (extended) {
      std::memcpy(args, X(value).bytes, 10);
    } else {
      const double d = static_cast<double>(value);
      std::memcpy(args, &d, 8);
    }
    PrintArgPointer p = args;
    std::vector<char> buffer(1 + 34);  // the sign slot and the longest text (an 80-bit %e)
    EXPECT_EQ(efg_(buffer.data(), &p, &spec), buffer.data());
    Formatted r;
    // The text only when its zero runs are of a size worth building.
    if (static_cast<int64_t>(spec.lead_zeros) + spec.tail_zeros < 100000)
      r.text = std::string(buffer.data(), static_cast<size_t>(spec.prefix_count)) +
               Pieces(buffer.data() + 1, spec.lead_chars, spec.lead_zeros, spec.tail_chars, spec.tail_zeros);
    r.spec = spec;
    r.advance = p - args;
    return r;
  }

 private:
  numerics_client::Function<EfgFn> efg_;
};

class EfgFormat : public BuildTest {};

TEST_P(EfgFormat, Cases) {
  const struct {
    char conversion;
    const char *flags;
    int precision;
    double value;
    const char *text;
  } cases[] = {
      {'e', "", 3, -1234.5, "-1.235e+03"},   // the tie rounds away from zero
      {'g', "", -1, 100000.0, "100000"},
      {'g', "", -1, 1000000.0, "1e+06"},
      {'G', "", -1, 1e-5, "1E-05"},
      {'g', "", 0, 25.0, "3e+01"},           // precision 0 is 1
      {'g', "#", 3, 1.0, "1.00"},
      {'f', "", -1, 1.0, "1.000000"},
      {'f', "", 0, 0.5, "1"},
      {'F', "+", 2, 1e22, "+10000000000000000000000.00"},
      {'f', " ", 2, -0.004, " 0.00"},        // rounds to zero: no minus sign
      {'e', "+", 2, 0.0, "+0.00e+00"},
      {'f', "#", 0, 3.0, "3."},
      {'f', "", -1, INFINITY, "inf"},
      {'F', "", -1, -INFINITY, "-INF"},
      {'e', " ", -1, NAN, " nan"},
      {'G', "", -1, -NAN, "-NAN"},
  };
  const Formatter efg(lib());
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.conversion) + " " + c.text);
    const Formatted r = efg.Run(c.conversion, c.flags, c.precision, c.value, false);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.advance, 8);
    EXPECT_EQ(r.spec.pad_char, std::isfinite(c.value) ? '*' : ' ');
    EXPECT_EQ(r.spec.prefix_count, c.text[0] == '-' || c.text[0] == '+' || c.text[0] == ' ' ? 1 : 0);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&r.spec);
    for (size_t offset : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27, 46, 47})
      EXPECT_EQ(bytes[offset], 0xAA) << offset;
  }
}

// A long precision costs nothing: the zeros are counts. An 80-bit argument takes 12 bytes and keeps
// up to 23 significant digits.
TEST_P(EfgFormat, CountsAndLongDouble) {
  const Formatter efg(lib());
  Formatted r = efg.Run('e', "", 300, 1.0, false);
  EXPECT_EQ(r.text, "1." + std::string(300, '0') + "e+00");
  EXPECT_EQ(r.spec.lead_zeros, 300);
  r = efg.Run('f', "", 500, 1e300, false);
  EXPECT_EQ(r.spec.tail_zeros, 500);
  EXPECT_EQ(r.text.size(), 301u + 1 + 500);
  r = efg.Run('e', "", 30, 1.0L / 3.0L, true);
  EXPECT_EQ(r.advance, 12);
  // 23 significant digits of the 80-bit third (0.33333333333333333334236835...); the scaling is good to
  // about 20 of them.
  EXPECT_EQ(r.spec.lead_chars, 24);
  EXPECT_EQ(r.spec.lead_zeros, 8);
  EXPECT_EQ(r.text.substr(0, 21), "3." + std::string(18, '3') + "4");
  r = efg.Run('E', "", 6, 1e4000L, true);
  EXPECT_EQ(r.text, "1.000000E+4000");
  r = efg.Run('g', "", 25, 0.1, false);
  EXPECT_EQ(r.text.size(), 22u);  // "0." and the 20 significant digits a double gets
}

// Buffer sizes hold for any precision, including INT_MAX, in every style (the buffer is a heap block of
// exactly 35 bytes, so the asan configuration sees any byte too far).
TEST_P(EfgFormat, AnyPrecisionStaysInsideTheBuffer) {
  const Formatter efg(lib());
  const long double values[] = {1.0L, -0.0L, 1.1897314953572317650e4932L, 3.3621031431120935063e-4932L,
                                1.0L / 3.0L, 9.9999999999999999999e-5L, 123456789.0L};
  for (long double v : values)
    for (char conversion : {'e', 'E', 'f', 'F', 'g', 'G'})
      for (int precision : {INT_MAX, INT_MAX - 1, 100000, 40, 23, 0, -1})
        for (bool extended : {false, true})
          for (const char *flags : {"", "#+"}) {
            const Formatted r = efg.Run(conversion, flags, precision, v, extended);
            ASSERT_GE(r.spec.lead_zeros, 0);
            ASSERT_GE(r.spec.tail_zeros, 0);
          }
}

// ---- the C library's printf as the reference --------------------------------------------------------

// The exact decimal digits and exponent of |v| (%.80e is exact for the reference values).
struct ExactDecimal {
  std::string digits;
  int exp10;
};

ExactDecimal Exact(double v) {
  char b[128];
  std::snprintf(b, sizeof b, "%.80e", std::fabs(v));
  ExactDecimal d;
  d.digits = std::string(1, b[0]) + std::string(b + 2, std::strchr(b, 'e'));
  d.exp10 = std::atoi(std::strchr(b, 'e') + 1);
  return d;
}

// True when rounding |v| to `kept` significant digits is an exact tie.
bool TieAt(double v, int kept) {
  if (v == 0) return false;
  const ExactDecimal d = Exact(v);
  if (kept < 0 || kept >= static_cast<int>(d.digits.size()) || d.digits[kept] != '5') return false;
  return d.digits.find_first_not_of('0', kept + 1) == std::string::npos;
}

// The number of significant digits a conversion keeps.
int KeptDigits(char conversion, int precision, double v) {
  switch (conversion | 0x20) {
    case 'e': return precision + 1;
    case 'f': return Exact(v).exp10 + 1 + precision;
    default: return precision == 0 ? 1 : precision;
  }
}

// Adds one unit in the last digit of the mantissa of a %e or %f text (the sign, flags and exponent
// kept): "0" becomes "1", "-9.99e+02" becomes "-1.00e+03", "99.5" becomes "99.6", "9.9" becomes "10.0".
std::string IncrementLastDigit(std::string s) {
  const size_t e = s.find_first_of("eE");
  size_t i = e == std::string::npos ? s.size() : e;
  while (i-- > 0) {
    if (s[i] == '.') continue;
    if (s[i] < '0' || s[i] > '9') break;  // the sign or a flag's character: the carry goes on
    if (s[i] != '9') {
      ++s[i];
      return s;
    }
    s[i] = '0';
  }
  const size_t first = s.find_first_of("0123456789");  // the carry makes a new leading digit
  if (e == std::string::npos) return s.insert(first, "1");
  // %e: 10.00e+02 is written 1.000e+03 with the digits' count kept.
  s[first] = '1';
  const size_t exp_at = s.find_first_of("eE") + 1;
  const int x = std::atoi(s.c_str() + exp_at) + 1;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  return s.substr(0, exp_at) + exponent;
}

// The C library's text, with this library's two rules: a tie rounds away from zero, and a result of
// zero digits carries no minus sign. The C library is used only where it decides nothing: at a tie it
// may round to even (or in the current direction, where its printf follows the rounding mode), so a
// tie its text rounded toward zero gets one unit more in the last digit. %g is taken by its definition
// in C through %e or %f, the trailing zeros then removed unless '#' is given (the C library's own %#g
// gives one digit too few when rounding carries into a new power of ten: %#.2g of 99.5 is "1.e+02"
// there).
std::string Reference(const std::string &format, int precision, double v, char conversion) {
  if ((conversion | 0x20) == 'g') {
    const bool alternate = format.find('#') != std::string::npos;
    const int p = precision == 0 ? 1 : precision;
    const std::string e = Reference("%.*e", p - 1, v, 'e');
    const int x = std::atoi(e.c_str() + e.find('e') + 1);
    std::string styled = format;
    std::string text;
    if (p > x && x >= -4) {
      styled.back() = conversion == 'g' ? 'f' : 'F';
      text = Reference(styled, p - 1 - x, v, 'f');
    } else {
      styled.back() = conversion == 'g' ? 'e' : 'E';
      text = Reference(styled, p - 1, v, 'e');
    }
    if (!alternate && text.find('.') != std::string::npos) {
      const size_t end = std::min(text.find_first_of("eE"), text.size());
      size_t cut = text.find_last_not_of('0', end - 1);
      if (text[cut] == '.') --cut;
      text.erase(cut + 1, end - cut - 1);
    }
    return text;
  }
  const int kept = KeptDigits(conversion, precision, v);
  char b[512];
  std::snprintf(b, sizeof b, format.c_str(), precision, v);
  std::string s = b;
  if (TieAt(v, kept)) {
    // Rounded toward zero when its last digit is the exact value's digit at that place.
    const char truncated = kept >= 1 ? Exact(v).digits[kept - 1] : '0';
    const size_t e = s.find_first_of("eE");
    const size_t last = s.find_last_of("0123456789", e == std::string::npos ? std::string::npos : e - 1);
    if (s[last] == truncated) s = IncrementLastDigit(s);
  }
  if (s[0] == '-') {
    const std::string mantissa = s.substr(1, s.find_first_of("eE") - 1);
    if (mantissa.find_first_not_of("0.") == std::string::npos) {
      const bool plus = format.find('+') != std::string::npos, space = format.find(' ') != std::string::npos;
      s = (plus ? "+" : space ? " " : "") + s.substr(1);
    }
  }
  return s;
}

// Values whose scaling by powers of ten stays exact: integers below 10^16 and binary fractions whose
// scaled value fits the 64-bit significand.
std::vector<double> ExactValues() {
  std::vector<double> v = {0.0, 1.0, 0.5, 0.375, 0.125, 0.0625, 2.5, 9.5, 99.5, 1234.5, 0.25, 0.75, 3.75,
                           std::ldexp(1.0, -20), std::ldexp(3.0, -24), 9.0, 10.0, 99.0, 999999.0, 123456789.0,
                           9999999999999999.0, 9007199254740992.0, 1e15, 4503599627370497.0, 100000.0, 1e6};
  std::mt19937_64 random(99);
  for (int i = 0; i < 60; ++i) v.push_back(static_cast<double>(random() % 10000000000000000ull));
  for (int i = 0; i < 60; ++i) v.push_back(static_cast<double>(random() % 100000));
  for (int i = 0; i < 60; ++i) v.push_back(std::ldexp(static_cast<double>(random() % (1u << 20)), -static_cast<int>(random() % 25)));
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

TEST_P(EfgFormat, MatchesTheCLibrary) {
  const Formatter efg(lib());
  const char *flag_sets[] = {"", "#", "+", " ", "#+", "# "};
  for (double v : ExactValues())
    for (char conversion : {'e', 'E', 'f', 'F', 'g', 'G'})
      for (int precision = 0; precision <= 17; ++precision)
        for (const char *flags : flag_sets) {
          const std::string format = std::string("%") + flags + ".*" + conversion;
          const std::string want = Reference(format, precision, v, conversion);
          const Formatted got = efg.Run(conversion, flags, precision, v, false);
          ASSERT_EQ(got.text, want) << format << " of " << std::hexfloat << v;
        }
}

NUMERICS_INSTANTIATE_BUILDS(EfgFormat);

// ---- ecvt, fcvt, gcvt ---------------------------------------------------------------------------------

class DigitStrings : public BuildTest {};

struct CvtCase {
  double value;
  int count;
  const char *digits;
  int point, sign;
};

// The cases through each name of the function and through its wide form.
template <size_t N>
void RunCvt(const Library &lib, std::initializer_list<const char *> names, const char *wide,
            const CvtCase (&cases)[N]) {
  for (const char *name : names) {
    auto cvt = lib.Fn<CvtFn>(name);
    for (const CvtCase &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.digits);
      int point = 99, sign = 99;
      EXPECT_STREQ(cvt(c.value, c.count, &point, &sign), c.digits);
      EXPECT_EQ(point, c.point);
      EXPECT_EQ(sign, c.sign);
    }
  }
  auto wcvt = lib.Fn<WCvtFn>(wide);
  for (const CvtCase &c : cases) {
    SCOPED_TRACE(std::string(wide) + " " + c.digits);
    int point = 99, sign = 99;
    EXPECT_EQ(std::u16string(wcvt(c.value, c.count, &point, &sign)), Widen(c.digits));
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(sign, c.sign);
  }
}

TEST_P(DigitStrings, Ecvt) {
  const CvtCase cases[] = {
      {1.5, 5, "15000", 1, 0},       {-0.0, 5, "00000", 0, 0},   {123.456, 2, "12", 3, 0},
      {-2.5, 1, "3", 1, -1},          {0.00123, 3, "123", -2, 0}, {9.99, 2, "10", 2, 0},
      // 20 digits, not padded, rounded by the 21st (0.33333333333333331482961...): the first chunk's four
      // leading zeros do not count against the digits made.
      {1.0 / 3.0, 25, "33333333333333331483", 0, 0},
      // 10^8 <= x < 10^9 splits into a one-digit first chunk; all 17 digits still come rounded.
      {105533734.25762558, 17, "10553373425762558", 9, 0},
      {1e22, 18, "100000000000000000", 23, 0},         {1e22, 19, "1", 23, 0},
      {INFINITY, 5, "inf", 0, 0},     {-NAN, 5, "nan", 0, -1},
      {7.0, -3, "0", 0, 0},           {7.0, INT_MAX, "7", 1, 0},  {-7.0, INT_MIN, "0", 0, 0},
  };
  RunCvt(lib(), {"ecvt", "__ecvt", "_ecvt"}, "_wecvt", cases);
}

TEST_P(DigitStrings, Fcvt) {
  const CvtCase cases[] = {
      {1.5, 3, "1500", 1, 0},      {0.00123, 5, "123", -2, 0},  {1e22, 2, "1", 23, 0},
      {1.5, -2, "0", 0, 0},        {1234.5, 0, "1235", 4, 0},   {0.001, 2, "00", 0, 0},
      {-0.5, 0, "1", 1, -1},       {1500.0, 0, "1500", 4, 0},   {-0.004, 2, "00", 0, 0},
      {NAN, 3, "nan", 0, 0},       {-INFINITY, 3, "inf", 0, -1}, {1e22, INT_MAX, "1", 23, 0},
      {0.5, INT_MIN, "0", 0, 0},
  };
  RunCvt(lib(), {"fcvt", "__fcvt", "_fcvt"}, "_wfcvt", cases);
}

TEST_P(DigitStrings, Gcvt) {
  const struct {
    double value;
    int count;
    const char *text;
  } cases[] = {
      {1e10, 5, "1E+010"},      {123.0, 5, "123"},     {-0.5, 3, "-0.5"},    {0.000015, 5, "1.5E-005"},
      {0.0001, 5, "0.0001"},    {12345.0, 5, "12345"}, {123456.0, 5, "1.2346E+005"},
      {-0.0, 5, "0"},           {1e-300, 3, "1E-300"}, {NAN, 3, "nan"},      {-INFINITY, 3, "-inf"},
      {2.5, 1, "3"},
  };
  for (const char *name : {"gcvt", "__gcvt", "_gcvt"}) {
    auto gcvt = lib().Fn<GcvtFn>(name);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.text);
      char buffer[64];
      EXPECT_EQ(gcvt(c.value, c.count, buffer), buffer);
      EXPECT_STREQ(buffer, c.text);
    }
  }
  auto wgcvt = lib().Fn<WGcvtFn>("_wgcvt");
  for (const auto &c : cases) {
    char16_t buffer[64];
    EXPECT_EQ(wgcvt(c.value, c.count, buffer), buffer);
    EXPECT_EQ(std::u16string(buffer), Widen(c.text));
  }
  // 40 significant digits at most, the first 17 those of the double.
  char buffer[64];
  lib().Fn<GcvtFn>("gcvt")(1.0 / 3.0, 50, buffer);
  EXPECT_EQ(std::strlen(buffer), 42u) << buffer;
  EXPECT_EQ(std::string(buffer).substr(0, 19), "0.33333333333333331");
}

// gcvt writes out the zeros that __LDcvt counts; for any count the text fits min(count, 310) + 10
// bytes (heap blocks of exactly that size).
TEST_P(DigitStrings, GcvtStaysInsideItsBuffer) {
  auto gcvt = lib().Fn<GcvtFn>("gcvt");
  const double values[] = {1.7976931348623157e308, -1.7976931348623157e308, 1e300, 1.2345678901234567e-5,
                           -1.2345678901234567e-4, 4.9406564584124654e-324, 0.0, 123456789012345678.0};
  for (double v : values)
    for (int count : {INT_MAX, 400, 309, 41, 40, 17, 5, 1, 0, -1, INT_MIN}) {
      const size_t size = static_cast<size_t>(std::max(std::min(count, 310), 0) + 10);
      std::vector<char> buffer(size);
      gcvt(v, count, buffer.data());
      ASSERT_LT(std::strlen(buffer.data()), size);
    }
  char buffer[400];
  gcvt(1e300, INT_MAX, buffer);
  EXPECT_EQ(std::strlen(buffer), 301u);  // 40 significant digits, then the counted zeros written out
  EXPECT_EQ(std::string(buffer).substr(0, 17), "10000000000000000");
  EXPECT_EQ(std::string(buffer).substr(40), std::string(261, '0'));
}

// The wide digit forms on random doubles and counts: unit by unit the narrow texts, with the same point
// position and sign; _wgcvt writes within as many units as gcvt's buffer has bytes (heap blocks of
// exactly that size), the conversion buffer holds the widened digits at its start.
TEST_P(DigitStrings, WideFormsAreTheNarrowTextsInUnits) {
  auto ecvt = lib().Fn<CvtFn>("ecvt");
  auto fcvt = lib().Fn<CvtFn>("fcvt");
  auto gcvt = lib().Fn<GcvtFn>("gcvt");
  auto wecvt = lib().Fn<WCvtFn>("_wecvt");
  auto wfcvt = lib().Fn<WCvtFn>("_wfcvt");
  auto wgcvt = lib().Fn<WGcvtFn>("_wgcvt");
  const Function<char *()> buffer_of_thread(lib().RuntimeSymbol("__CVTBuffer"), false);
  std::mt19937_64 random(2718);
  for (int i = 0; i < 20000; ++i) {
    const double x = Double(random());
    const int count = static_cast<int>(random() % 48) - 4;
    SCOPED_TRACE(testing::Message() << Hex(Bits(x)) << " with " << count);
    for (const auto &[narrow, wide] : {std::pair{ecvt, wecvt}, std::pair{fcvt, wfcvt}}) {
      int point = 0, sign = 0, wpoint = 1, wsign = 1;
      const std::string digits = narrow(x, count, &point, &sign);
      const char16_t *units = wide(x, count, &wpoint, &wsign);
      ASSERT_EQ(reinterpret_cast<const void *>(units), reinterpret_cast<const void *>(buffer_of_thread()));
      ASSERT_EQ(std::u16string(units), Widen(digits));
      ASSERT_EQ(wpoint, point);
      ASSERT_EQ(wsign, sign);
    }
    const size_t size = static_cast<size_t>(std::max(std::min(count, 310), 0) + 10);
    std::vector<char> text(size);
    std::vector<char16_t> units(size);
    gcvt(x, count, text.data());
    ASSERT_EQ(wgcvt(x, count, units.data()), units.data());
    ASSERT_EQ(std::u16string(units.data()), Widen(text.data()));
  }
}

// The significant digits of a double as the conversion makes them, computed here on the x87 (its 80-bit
// multiplications round as the software ones do; the software division truncates its quotient, the
// x87's toward zero): a first scaling by a power of ten that is a multiple of 4
// (the product of the table entries 10^(2^k) for the set bits, then one multiplication or division), or
// the exact split at 10^8; chunks of eight digits, each the integer part, the rest multiplied by 10^8;
// digits + 8 of them, at most limit + 4, and as many more as the first chunk has leading zeros; then
// count digits kept, rounded on the string (ties away from zero) at the limit. Returns the kept digits
// and the decimal exponent of the first.
long double Quotient(long double a, long double b) {
  x87_reference::Control toward_zero(x87_reference::kTowardZero);
  volatile long double q = a / b;  // stored under this control word
  return q;
}

std::string ScaledDigits(double value, int count, int limit, int *exponent) {
  x87_reference::Control nearest(x87_reference::kNearest);
  const long double powers[13] = {1e1L, 1e2L, 1e4L, 1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L,
                                  1e1024L, 1e2048L, 1e4096L};
  auto scale = [&](long double x, int n) {
    long double p = 1.0L;
    for (int k = 0; k < 13; ++k)
      if ((n < 0 ? -n : n) >> k & 1) p = p * powers[k];
    return n > 0 ? x * p : Quotient(x, p);
  };
  long double m = std::fabs(static_cast<long double>(value));
  std::string digits;
  int p0 = 0;
  bool pending = false;
  uint32_t chunk = 0;
  if (m != 0) {
    int e;
    std::frexp(m, &e);
    const int estimate = e * 30103 / 100000 - 4;
    if (estimate < 0) {
      const int up = (-estimate + 3) / 4 * 4;
      m = scale(m, up);
      p0 = -up;
    } else if (estimate > 0 && m >= 1e8L) {
      if (m < 1e16L) {
        chunk = static_cast<uint32_t>(Quotient(m, 1e8L));
        m = m - static_cast<long double>(chunk) * 1e8L;
        pending = true;
        p0 = 8;
      } else {
        const int down = estimate / 4 * 4;
        m = scale(m, -down);
        p0 = down;
      }
    }
  }
  int g = std::min(count + 8, limit + 4);
  for (bool first = true; g > 0; first = false) {
    g -= 8;
    if (!pending) {
      if (m == 0) break;
      chunk = static_cast<uint32_t>(m);
      m = m - chunk;
      if (first) g += 8 - static_cast<int>(std::to_string(chunk).size()) + (chunk == 0);
      if (g > 0) m = m * 1e8L;
    } else {
      g += 8 - static_cast<int>(std::to_string(chunk).size()) + (chunk == 0);
    }
    pending = false;
    char eight[9];
    std::snprintf(eight, sizeof eight, "%08u", chunk);
    digits += eight;
  }
  int p = p0 + 7;
  const size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "" : digits.substr(first);
  p -= first == std::string::npos ? 0 : static_cast<int>(first);
  size_t k = std::min({static_cast<size_t>(count), digits.size(), static_cast<size_t>(limit)});
  std::string kept = digits.substr(0, k);
  if (digits.size() > k && digits[k] >= '5') {
    while (!kept.empty() && kept.back() == '9') kept.pop_back();
    if (kept.empty()) {
      kept = "1";
      ++p;
    } else {
      ++kept.back();
    }
  } else {
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
  }
  if (kept.empty()) {
    kept = "0";
    p = 0;
  }
  *exponent = p;
  return kept;
}

// ecvt (20 significant digits at most) and gcvt (40) from 17 digits on, where the digits are those of
// the scaling and no longer the exact decimal expansion, against ScaledDigits.
TEST_P(DigitStrings, BeyondSeventeenDigitsTheScalingsDigits) {
  auto ecvt = lib().Fn<CvtFn>("ecvt");
  auto gcvt = lib().Fn<GcvtFn>("gcvt");
  std::vector<double> values = {1.0 / 3.0, 2.0 / 3.0, 0.1, 3.141592653589793, 1e22, 1e23, 123456789012345678.0,
                                105533734.25762558, 99999999.99999999, 1e-300, 5e-324, 1.7976931348623157e308,
                                9.999999999999999e22, 0.0};
  std::mt19937_64 random(2024);
  for (int i = 0; i < 400; ++i)
    values.push_back(std::ldexp(1.0 + (random() >> 11) * 0x1p-53, static_cast<int>(random() % 2040) - 1020));
  for (double v : values)
    for (double x : {v, -v}) {
      for (int count : {17, 18, 19, 20, 21, 25, 40}) {
        SCOPED_TRACE(std::to_string(count) + " digits of " + Hex(Bits(x)));
        int p;
        std::string want = ScaledDigits(x, count, 20, &p);
        if (count < 19 && want.size() < static_cast<size_t>(count)) want.append(count - want.size(), '0');
        int point = 99, sign = 99;
        EXPECT_EQ(ecvt(x, count, &point, &sign), want);
        EXPECT_EQ(point, x == 0 ? 0 : p + 1);
        EXPECT_EQ(sign, x < 0 ? -1 : 0);
      }
      for (int count = 17; count <= 40; ++count) {
        SCOPED_TRACE(std::to_string(count) + " digits of " + Hex(Bits(x)));
        int p;
        const std::string d = ScaledDigits(x, count, 40, &p);
        std::string want = x < 0 && d != "0" ? "-" : "";
        if (p < -4 || p >= count) {
          char exponent[16];
          std::snprintf(exponent, sizeof exponent, "E%c%03d", p < 0 ? '-' : '+', p < 0 ? -p : p);
          want += d.substr(0, 1) + (d.size() > 1 ? "." + d.substr(1) : "") + exponent;
        } else if (p >= 0) {
          const std::string integral = d.substr(0, std::min(d.size(), static_cast<size_t>(p) + 1));
          want += integral + std::string(p + 1 - integral.size(), '0');
          if (d.size() > static_cast<size_t>(p) + 1) want += "." + d.substr(p + 1);
        } else {
          want += "0." + std::string(-p - 1, '0') + d;
        }
        char buffer[64];
        EXPECT_EQ(std::string(gcvt(x, count, buffer)), want);
      }
    }
}

// ecvt, fcvt and gcvt against the C library's %e, %f and %G on the exactly scaled values.
TEST_P(DigitStrings, MatchTheCLibrary) {
  auto ecvt = lib().Fn<CvtFn>("ecvt");
  auto fcvt = lib().Fn<CvtFn>("fcvt");
  auto gcvt = lib().Fn<GcvtFn>("gcvt");
  for (double v : ExactValues()) {
    const int sign = v < 0 ? -1 : 0;
    for (int n = 1; n <= 17; ++n) {
      SCOPED_TRACE(n);
      // ecvt: the mantissa digits of %.(n-1)e, the point after exponent + 1 digits (0 for zero).
      const std::string e = Reference("%.*e", n - 1, v, 'e');
      const size_t at = e.find('e');
      std::string digits;
      for (char ch : e.substr(0, at))
        if (ch >= '0' && ch <= '9') digits += ch;
      int point = 0, s = 0;
      EXPECT_EQ(ecvt(v, n, &point, &s), digits) << v;
      EXPECT_EQ(point, v == 0 ? 0 : std::atoi(e.c_str() + at + 1) + 1) << v;
      EXPECT_EQ(s, sign);

      // gcvt: %G with at least three exponent digits.
      std::string g = Reference("%.*G", n, v, 'G');
      const size_t ge = g.find('E');
      if (ge != std::string::npos && g.size() - ge == 4) g.insert(ge + 2, "0");
      char buffer[64];
      EXPECT_EQ(std::string(gcvt(v, n, buffer)), g) << v;
    }
    for (int n = 0; n <= 17; ++n) {
      SCOPED_TRACE(n);
      // fcvt: the digits of %.nf without the point and without the zeros that lead a value below 1.
      std::string f = Reference("%.*f", n, v, 'f');
      if (f[0] == '-') f = f.substr(1);
      const size_t dot = f.find('.');
      const std::string integral = f.substr(0, dot), fraction = dot == std::string::npos ? "" : f.substr(dot + 1);
      std::string digits;
      int expected_point;
      if (integral != "0") {
        digits = integral + fraction;
        expected_point = static_cast<int>(integral.size());
      } else if (fraction.find_first_not_of('0') == std::string::npos) {
        digits = std::string(n > 0 ? n : 1, '0');  // rounds to zero: "0", padded to the count
        expected_point = 0;
      } else {
        const size_t z = fraction.find_first_not_of('0');
        digits = fraction.substr(z);
        expected_point = -static_cast<int>(z);
      }
      if (n + expected_point >= 19) digits.erase(digits.find_last_not_of('0') + 1);  // not padded from 19 on
      int point = 0, s = 0;
      EXPECT_EQ(fcvt(v, n, &point, &s), digits) << v;
      EXPECT_EQ(point, expected_point) << v;
      EXPECT_EQ(s, digits.find_first_not_of('0') == std::string::npos ? 0 : sign) << v;
    }
  }
}

NUMERICS_INSTANTIATE_BUILDS(DigitStrings);

// ---- __cnvd2f, __cnvd2ld and the address getters -----------------------------------------------------

class SmallConverters : public BuildTest {};

TEST_P(SmallConverters, DoubleToFloat) {
  const uint32_t kUntouched = 0x12345678;
  const struct {
    uint64_t in;
    int result;
    uint32_t stored;
  } cases[] = {
      {0x48078287F49C4A1D, 1, kUntouched},  // 1e39
      {0x37D5C72FB1552D83, 1, kUntouched},  // 1e-39
      {0x00000000000007E8, 0, 0x00000000},  // 1e-320: upper half zero
      {0x000012688B70E62B, 1, kUntouched},  // 1e-310: a double denormal with a non-zero upper half
      {0x8000000000000000, 0, 0x80000000},  // -0.0
      {0x47EFFFFFE0000000, 0, 0x7F7FFFFF},  // FLT_MAX
      {0xC7EFFFFFE0000000, 0, 0xFF7FFFFF},  // -FLT_MAX
      {0x47EFFFFFE0000001, 1, kUntouched},  // just above FLT_MAX
      {0x3810000000000000, 0, 0x00800000},  // FLT_MIN
      {0x380FFFFFFFFFFFFF, 1, kUntouched},  // just below FLT_MIN
      {0xB810000000000000, 0, 0x80800000},  // -FLT_MIN
      {0x3FF8000000000000, 0, 0x3FC00000},  // 1.5
      {0x3FF0000010000000, 0, 0x3F800000},  // 1 + 2^-24: ties to even
      {0x7FF0000000000000, 1, kUntouched},  // +infinity
      {0xFFF0000000000000, 1, kUntouched},  // -infinity
      {0x7FF8000000000000, 0, 0x7FC00000},  // NaN: a float NaN of the same sign
      {0xFFF0000000000001, 0, 0xFFC00000},  // a signalling NaN with its sign set: made quiet
      {0x7FFFFFFFFFFFFFFF, 0, 0x7FFFFFFF},  // the payload's top bits are kept
  };
  auto cnvd2f = lib().Fn<int(const double *, float *)>("__cnvd2f");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.in));
    const double x = Double(c.in);
    float f = Float(kUntouched);
    EXPECT_EQ(cnvd2f(&x, &f), c.result);
    EXPECT_EQ(Bits(f), c.stored);
  }
}

TEST_P(SmallConverters, DoubleToExtendedAndGetters) {
  auto cnvd2ld = lib().Fn<void(const double *, ExtendedReal *)>("__cnvd2ld");
  const double x = 1.5, nan = Double(0x7FF0000000000001);
  ExtendedReal r;
  cnvd2ld(&x, &r);
  EXPECT_EQ(SignExponent(r), 0x3FFF);
  EXPECT_EQ(Significand(r), 0xC000000000000000u);
  lib().ClearRaised();
  cnvd2ld(&nan, &r);
  EXPECT_EQ(lib().Raised(), 1u);  // invalid: __iFDLD's report of a NaN
  EXPECT_EQ(SignExponent(r), 0x7FFF);
  EXPECT_EQ(Significand(r), 0xC000000000000800u);

  EXPECT_EQ(reinterpret_cast<void *>(lib().Fn<DoubleToExtendedConverter()>("__get__cnvd2ld")()), lib().Address("__cnvd2ld"));
  EXPECT_EQ(reinterpret_cast<void *>(lib().Fn<EFGFormatter()>("__get_EFG_Format")()), lib().Address("_EFG_Format"));
}

NUMERICS_INSTANTIATE_BUILDS(SmallConverters);

}  // namespace
}  // namespace numerics_test
