// Text to floating point: the scanners' status, value and end position for every outcome, strtod's
// range errors, the wide forms, the C library's correctly rounded strtod as the reference, and malformed
// or huge input.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numtext_test.h"

namespace numerics_test {
namespace {

using StrtodFn = double(const char *, char **);
using WcstodFn = double(const char16_t *, char16_t **);
using WStrtoldFn = TextScanStatus(const char16_t *, ExtendedReal *, char16_t **);

// A heap copy of exactly the text and its NUL, so that the asan configuration sees a read past the end.
std::vector<char> Exact(const std::string &s) { return std::vector<char>(s.c_str(), s.c_str() + s.size() + 1); }
std::vector<char16_t> Exact(const std::u16string &s) { return std::vector<char16_t>(s.c_str(), s.c_str() + s.size() + 1); }

class Strtold : public BuildTest {};

struct ScanCase {
  const char *text;
  TextScanStatus status;
  uint16_t se;
  uint64_t sig;
  int end;
};

// Status, all ten bytes and the end position, through both scanners.
TEST_P(Strtold, Cases) {
  const uint64_t kInt = 0x8000000000000000;
  const ScanCase cases[] = {
      {"  -0x1.8p1", SCAN_FINITE, 0xC000, 0xC000000000000000, 10},
      {"1e", SCAN_FINITE, 0x3FFF, kInt, 1},
      {"1e+", SCAN_FINITE, 0x3FFF, kInt, 1},
      {"1E-x", SCAN_FINITE, 0x3FFF, kInt, 1},
      {"1.x", SCAN_FINITE, 0x3FFF, kInt, 2},
      {"1..5", SCAN_FINITE, 0x3FFF, kInt, 2},
      {".5", SCAN_FINITE, 0x3FFE, kInt, 2},
      {"\t\n +25e-1", SCAN_FINITE, 0x4000, 0xA000000000000000, 9},
      {"\r\v\f-25e-1", SCAN_FINITE, 0xC000, 0xA000000000000000, 9},  // every white space the table marks
      {"000.000250e4", SCAN_FINITE, 0x4000, 0xA000000000000000, 12},
      {".", SCAN_ZERO, 0, 0, 0},
      {"-", SCAN_ZERO | SCAN_NEGATIVE, 0, 0, 0},
      {"", SCAN_ZERO, 0, 0, 0},
      {"  x", SCAN_ZERO, 0, 0, 0},
      {"-0", SCAN_ZERO | SCAN_NEGATIVE, 0, 0, 2},
      {"0e99999", SCAN_ZERO, 0, 0, 7},
      {"-.000", SCAN_ZERO | SCAN_NEGATIVE, 0, 0, 5},
      {"infinity", SCAN_INFINITY, 0x7FFF, 0, 8},
      {"infinit", SCAN_INFINITY, 0x7FFF, 0, 3},
      {"INF", SCAN_INFINITY, 0x7FFF, 0, 3},
      {"-Inf", SCAN_INFINITY | SCAN_NEGATIVE, 0xFFFF, 0, 4},
      {"InFiNiTyX", SCAN_INFINITY, 0x7FFF, 0, 8},
      {"nan", SCAN_NAN, 0x7FFF, kInt, 3},
      {"nan(abc_1)", SCAN_NAN, 0x7FFF, kInt, 10},
      {"-NaN()", SCAN_NAN | SCAN_NEGATIVE, 0xFFFF, kInt, 6},
      {"nan(a-b)", SCAN_NAN, 0x7FFF, kInt, 3},
      {"nan(", SCAN_NAN, 0x7FFF, kInt, 3},
      {"nan(abc", SCAN_NAN, 0x7FFF, kInt, 3},
      {"in5", SCAN_ZERO, 0, 0, 0},
      {"na5", SCAN_ZERO, 0, 0, 0},
      {"-i", SCAN_ZERO | SCAN_NEGATIVE, 0, 0, 0},
      {"0x", SCAN_ZERO, 0, 0, 1},
      {"0xg", SCAN_ZERO, 0, 0, 1},
      {"-0x.p1", SCAN_ZERO | SCAN_NEGATIVE, 0, 0, 2},
      {"0x1p", SCAN_FINITE, 0x3FFF, kInt, 3},
      {"0X1P-1", SCAN_FINITE, 0x3FFE, kInt, 6},
      {"0xA.8", SCAN_FINITE, 0x4002, 0xA800000000000000, 5},
      {"0x.0001", SCAN_FINITE, 0x3FEF, kInt, 7},
      {"0xFFFFFFFFFFFFFFFF", SCAN_FINITE, 0x403E, 0xFFFFFFFFFFFFFFFF, 18},
      // 20 hexadecimal digits: the last four are dropped without rounding, the exponent rises by 16.
      {"0x123456789ABCDEF0FFFF", SCAN_FINITE, 0x404B, 0x91A2B3C4D5E6F780, 22},
      // 25 decimal digits: the first 19 are kept, truncated (the value: ExactScalingAgainstTheX87).
      {"1234567890123456789999999", SCAN_FINITE, 0, 0, 25},
      // 20 digits: the 20th is dropped, 1844674407370955161 x 10 is exact.
      {"18446744073709551615", SCAN_FINITE, 0x403E, 0xFFFFFFFFFFFFFFFA, 20},
      {"1e4932", SCAN_FINITE, 0, 0, 6},
      {"1e4933", SCAN_OVERFLOW, 0, 0, 6},
      {"-1e-4933", SCAN_UNDERFLOW | SCAN_NEGATIVE, 0, 0, 8},
      {"0.01e-4931", SCAN_UNDERFLOW, 0, 0, 10},
      {"1e9000", SCAN_OVERFLOW, 0x7FFF, kInt, 6},
      {"-1e-9000", SCAN_UNDERFLOW | SCAN_NEGATIVE, 0x8000, 0, 8},
      {"0x1p5000", SCAN_OVERFLOW, 0x5387, kInt, 8},
      {"0x1p16384", SCAN_OVERFLOW, 0x7FFF, kInt, 9},
      // At and beside the exact shift where the significand enters the 80-bit denormal range (biased
      // exponent 1, then 0 with one place shifted out) and leaves it at the bottom (63, then 64 places).
      {"0x1.fffffffffffffffp-16382", SCAN_UNDERFLOW, 0x0001, 0xFFFFFFFFFFFFFFF8, 26},
      {"0x1p-16382", SCAN_UNDERFLOW, 0x0001, kInt, 10},
      {"0x1.fffffffffffffffp-16383", SCAN_UNDERFLOW, 0x0000, 0x7FFFFFFFFFFFFFFC, 26},
      {"0x1p-16383", SCAN_UNDERFLOW, 0x0000, 0x4000000000000000, 10},
      {"-0x1.8p-16383", SCAN_UNDERFLOW | SCAN_NEGATIVE, 0x8000, 0x6000000000000000, 13},
      {"0x1p-16444", SCAN_UNDERFLOW, 0x0000, 2, 10},
      {"0x1p-16445", SCAN_UNDERFLOW, 0x0000, 1, 10},
      {"0x1.8p-16445", SCAN_UNDERFLOW, 0x0000, 1, 12},  // the half shifted out is dropped
      {"0x1p-16446", SCAN_UNDERFLOW, 0x0000, 0, 10},
  };
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  auto wstrtold = lib().Fn<WStrtoldFn>("__wStrtold");
  for (const ScanCase &c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<char> text = Exact(c.text);
    const std::vector<char16_t> wide = Exact(Widen(c.text));
    ExtendedReal x, w;
    std::memset(&x, 0x55, sizeof x);
    std::memset(&w, 0x55, sizeof w);
    char *end = nullptr;
    char16_t *wend = nullptr;
    EXPECT_EQ(strtold(text.data(), &x, &end), c.status);
    EXPECT_EQ(wstrtold(wide.data(), &w, &wend), c.status);
    EXPECT_EQ(end - text.data(), c.end);
    EXPECT_EQ(wend - wide.data(), c.end);
    EXPECT_EQ(std::memcmp(&x, &w, sizeof x), 0);
    if (c.se != 0 || c.sig != 0 || (c.status & SCAN_KIND_MASK) == SCAN_ZERO) {  // {0, 0}: value not checked
      EXPECT_EQ(Hex(Significand(x)), Hex(c.sig));
      EXPECT_EQ(SignExponent(x), c.se);
    }
    EXPECT_EQ(strtold(text.data(), &x, nullptr), c.status);  // no end pointer
  }
}

// Scalings by 10^n, n up to 27, multiply exact factors once: the x87's own product or quotient (as GCC
// folds it, rounded to nearest) is the reference.
TEST_P(Strtold, ExactScalingAgainstTheX87) {
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  const struct {
    const char *text;
    long double value;
  } cases[] = {{"1e27", 1e27L}, {"123e20", 123e20L}, {"5e-1", 0.5L}, {"3125e-5", 0.03125L}, {"1e16", 1e16L},
                 {"1234567890123456789999999", 1234567890123456789.0L * 1e6L}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ExtendedReal x;
    strtold(c.text, &x, nullptr);
    EXPECT_EQ(std::memcmp(&x, X(c.value).bytes, 10), 0);
  }
}

// A scaling by 10^n multiplies the entries 10^(2^k) for the set bits of |n|, from bit 0 upward; the text
// 1e<n> gives that product itself (the exact 1 times it). Every product for n below 2048 is recomputed
// here with the library's own 80-bit multiplication of the entries (the texts 1e<2^k>).
TEST_P(Strtold, PowersAreTheChainedProductsOfTheEntries) {
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  auto multiply = lib().Fn<void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *)>("__FLDM");
  ExtendedReal entry[11];
  for (int k = 0; k < 11; ++k) strtold(("1e" + std::to_string(1 << k)).c_str(), &entry[k], nullptr);
  for (int n = 1; n < 2048; ++n) {
    ExtendedReal p{};
    bool have = false;
    for (int k = 0; k < 11; ++k) {
      if (!(n & (1 << k))) continue;
      ExtendedReal product = entry[k];
      if (have) multiply(&p, &entry[k], &product);
      p = product;
      have = true;
    }
    ExtendedReal x;
    strtold(("1e" + std::to_string(n)).c_str(), &x, nullptr);
    ASSERT_EQ(std::memcmp(&x, &p, 10), 0) << "1e" << n;
  }
}

NUMERICS_INSTANTIATE_BUILDS(Strtold);

class Strtod : public BuildTest {};

struct StrtodCase {
  const char *text;
  uint64_t bits;
  int end;
  int error;
};

// Values, end positions and errno through strtod and wcstod.
TEST_P(Strtod, Cases) {
  const StrtodCase cases[] = {
      {"  -0x1.8p1", 0xC008000000000000, 10, 0},
      {"2.5e3", 0x40A3880000000000, 5, 0},
      {".5", 0x3FE0000000000000, 2, 0},
      {"-", 0x8000000000000000, 0, 0},
      {".", 0x0000000000000000, 0, 0},
      {"-0", 0x8000000000000000, 2, 0},
      {"-inf", 0xFFF0000000000000, 4, 0},
      {"nan(x)", 0x7FF8000000000000, 6, 0},
      {"-nan", 0xFFF8000000000000, 4, 0},
      {"1e99999", 0x7FF0000000000000, 7, ERANGE},
      {"-1e400", 0xFFF0000000000000, 6, ERANGE},
      {"1e-400", 0x0000000000000000, 6, ERANGE},
      {"-1e-400", 0x8000000000000000, 7, ERANGE},
      {"4e-320", 0x0000000000001FA0, 6, ERANGE},                // subnormal
      {"4.9406564584124654e-324", 0x0000000000000001, 23, ERANGE},  // the smallest subnormal
      {"2.2250738585072014e-308", 0x0010000000000000, 23, 0},   // the smallest normal
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF, 22, 0},
      {"1.7976931348623159e308", 0x7FF0000000000000, 22, ERANGE},  // rounds up to infinity
      {"0x1p-1074", 0x0000000000000001, 9, ERANGE},
      {"0x1p1023", 0x7FE0000000000000, 8, 0},
      {"0x1p1024", 0x7FF0000000000000, 8, ERANGE},
      {"1e5000", 0x7FF0000000000000, 6, ERANGE},
      {"1e-5000", 0x0000000000000000, 7, ERANGE},
      {"in5", 0x0000000000000000, 0, 0},
  };
  auto strtod = lib().Fn<StrtodFn>("strtod");
  auto wcstod = lib().Fn<WcstodFn>("wcstod");
  for (const StrtodCase &c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<char> text = Exact(c.text);
    const std::vector<char16_t> wide = Exact(Widen(c.text));
    char *end = nullptr;
    char16_t *wend = nullptr;
    errno = 0;
    EXPECT_EQ(Hex(Bits(strtod(text.data(), &end))), Hex(c.bits));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(end - text.data(), c.end);
    errno = 0;
    EXPECT_EQ(Hex(Bits(wcstod(wide.data(), &wend))), Hex(c.bits));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(wend - wide.data(), c.end);
  }
}

TEST_P(Strtod, ShorthandsAndConverterAddress) {
  auto atof = lib().Fn<double(const char *)>("atof");
  auto wtof = lib().Fn<double(const char16_t *)>("_wtof");
  auto watof = lib().Fn<double(const char16_t *)>("_watof");
  auto cnvs2d = lib().Fn<void(const char *, double *)>("__cnvs2d");
  auto get = lib().Fn<TextToDoubleConverter()>("__get__cnvs2d");
  EXPECT_EQ(atof(" 1.25x"), 1.25);
  EXPECT_EQ(wtof(u"-0x1p-2"), -0.25);
  EXPECT_EQ(watof(u"7e1"), 70.0);
  double d = 0;
  errno = 0;
  cnvs2d("1e999", &d);
  EXPECT_EQ(Bits(d), 0x7FF0000000000000u);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(get(), lib().Address("__cnvs2d"));
  const numerics_client::Function<void(const char *, double *)> through(reinterpret_cast<void *>(get()),
                                                                        UsesRegparm(GetParam(), FindExport("__cnvs2d")));
  through("3.5", &d);
  EXPECT_EQ(d, 3.5);
}

// A 16-bit unit above 255 belongs to no class, whatever its low byte: it ends the number, or the form,
// where it stands.
TEST_P(Strtod, WideUnitsAbove255) {
  auto wcstod = lib().Fn<WcstodFn>("wcstod");
  auto wstrtold = lib().Fn<WStrtoldFn>("__wStrtold");
  const struct {
    const char16_t *text;
    TextScanStatus status;
    uint64_t bits;
    int end;
  } cases[] = {
      {u"1\u0131", SCAN_FINITE, 0x3FF0000000000000, 1},            // low byte "1"
      {u"\u0120 5", SCAN_ZERO, 0, 0},                               // low byte blank
      {u"\u0109" u"5", SCAN_ZERO, 0, 0},                            // low byte tab
      {u"2\u0165", SCAN_FINITE, 0x4000000000000000, 1},             // low byte "e"
      {u"1e\u0131", SCAN_FINITE, 0x3FF0000000000000, 1},            // an exponent digit's low byte
      {u"0x1\u0146", SCAN_FINITE, 0x3FF0000000000000, 3},           // low byte "F"
      {u"0x\u0131", SCAN_ZERO, 0, 1},                               // after the prefix
      {u"3.\u012E" u"5", SCAN_FINITE, 0x4008000000000000, 2},       // low byte "."
      {u"\u0149nf", SCAN_ZERO, 0, 0},                               // low byte "I"
      {u"-\u0131", SCAN_ZERO | SCAN_NEGATIVE, 0x8000000000000000, 0},
      {u"nan(\u0131)", SCAN_NAN, 0x7FF8000000000000, 3},            // not a letter or digit of the form
      {u"7\u0100" u"8", SCAN_FINITE, 0x401C000000000000, 1},        // low byte NUL: ends the number, not the text
      {u"\uFF10", SCAN_ZERO, 0, 0},                                 // a fullwidth digit
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "case ending at " << c.end << ", bits " << Hex(c.bits));
    char16_t *end = nullptr;
    ExtendedReal x;
    EXPECT_EQ(wstrtold(c.text, &x, &end), c.status);
    EXPECT_EQ(end - c.text, c.end);
    end = nullptr;
    EXPECT_EQ(Hex(Bits(wcstod(c.text, &end))), Hex(c.bits));
    EXPECT_EQ(end - c.text, c.end);
  }
}

// Random texts over the characters that make numbers, blanks and classless bytes: the wide scanner and
// wcstod give exactly what the narrow ones give (status, all ten bytes, end offset in units, double bits,
// errno), a byte above 0x7F standing for a unit above 255 with the same low seven bits.
TEST_P(Strtod, WideAgreesWithNarrowOnRandomText) {
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  auto wstrtold = lib().Fn<WStrtoldFn>("__wStrtold");
  auto strtod = lib().Fn<StrtodFn>("strtod");
  auto wcstod = lib().Fn<WcstodFn>("wcstod");
  const std::string alphabet = std::string("0123456789012345678900000.....eEpPxX+-+-  \t") + "infatyINFATY()_abcdf" +
                               "\xB0\xB1\xB9\xA0\x89\xAE\xE5\xC6";
  std::mt19937_64 random(1614);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    if (random() % 4 == 0) text = "0x";
    for (int n = static_cast<int>(random() % 24); n > 0; --n) text += alphabet[random() % alphabet.size()];
    std::u16string wide;
    for (unsigned char c : text) wide += static_cast<char16_t>(c < 0x80 ? c : 0x100 | (c & 0x7F));
    const std::vector<char> narrow_text = Exact(text);
    const std::vector<char16_t> wide_text = Exact(wide);
    SCOPED_TRACE(text);
    ExtendedReal x, w;
    std::memset(&x, 0x55, sizeof x);
    std::memset(&w, 0xAA, sizeof w);
    char *end = nullptr;
    char16_t *wend = nullptr;
    ASSERT_EQ(wstrtold(wide_text.data(), &w, &wend), strtold(narrow_text.data(), &x, &end));
    ASSERT_EQ(std::memcmp(&x, &w, sizeof x), 0);
    ASSERT_EQ(wend - wide_text.data(), end - narrow_text.data());
    errno = 0;
    const uint64_t narrow_bits = Bits(strtod(narrow_text.data(), &end));
    const int narrow_errno = errno;
    errno = 0;
    ASSERT_EQ(Hex(Bits(wcstod(wide_text.data(), &wend))), Hex(narrow_bits));
    ASSERT_EQ(errno, narrow_errno);
    ASSERT_EQ(wend - wide_text.data(), end - narrow_text.data());
  }
}

// Huge and malformed text: read once, never past the NUL, in linear time, with bounded counters.
TEST_P(Strtod, HugeAndMalformedInput) {
  auto strtod = lib().Fn<StrtodFn>("strtod");
  auto wcstod = lib().Fn<WcstodFn>("wcstod");
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  const std::string million_ones(1000000, '1'), million_zeros(1000000, '0'), million_letters(1000000, 'a');
  const struct {
    std::string text;
    uint64_t bits;
    size_t end;
    int error;
  } cases[] = {
      {million_ones, 0x7FF0000000000000, 1000000, ERANGE},
      {"0." + million_zeros + "1", 0, 1000003, ERANGE},
      {million_zeros + "1.5", 0x3FF8000000000000, 1000003, 0},
      {"1" + std::string(1999, '0') + "e-1999", 0x3FF0000000000000, 2006, 0},
      // The written exponent and the digits' adjustment cancel before any limit applies: 1.0 each.
      {"1" + std::string(25000, '0') + "e-25000", 0x3FF0000000000000, 25008, 0},
      {"0." + std::string(20000, '0') + "1e20001", 0x3FF0000000000000, 20009, 0},
      {"1" + million_zeros + "e-1000000", 0x3FF0000000000000, 1000010, 0},
      {"0x1" + std::string(40000, '0') + "p-160000", 0x3FF0000000000000, 40011, 0},
      {"0x." + std::string(20000, '0') + "1p80001", 0x3FC0000000000000, 20010, 0},
      {"1e-25000", 0, 8, ERANGE},
      {"1." + million_zeros + "e1", 0x4024000000000000, 1000004, 0},
      {"1e" + million_ones, 0x7FF0000000000000, 1000002, ERANGE},
      {"1e-" + million_ones, 0, 1000003, ERANGE},
      {"1e+" + million_zeros + "5", 0x40F86A0000000000, 1000004, 0},
      {"nan(" + million_letters, 0x7FF8000000000000, 3, 0},
      {"nan(" + million_letters + ")", 0x7FF8000000000000, 1000005, 0},
      {"0x" + std::string(1000000, 'f'), 0x7FF0000000000000, 1000002, ERANGE},
      {"0x" + million_zeros + "1p-3", 0x3FC0000000000000, 1000006, 0},
      {"0x1." + million_zeros + "p" + million_ones, 0x7FF0000000000000, 2000005, ERANGE},
      {"0x." + million_zeros + "1", 0, 1000004, ERANGE},
      {"\xb5" "1", 0, 0, 0},
      {"1\xe9", 0x3FF0000000000000, 1, 0},
      {"\xff\xfe", 0, 0, 0},
      {"1.5e+", 0x3FF8000000000000, 3, 0},
      {"0x1p", 0x3FF0000000000000, 3, 0},
      {"infin", 0x7FF0000000000000, 3, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    const std::vector<char> text = Exact(c.text);
    char *end = nullptr;
    errno = 0;
    EXPECT_EQ(Hex(Bits(strtod(text.data(), &end))), Hex(c.bits));
    EXPECT_EQ(static_cast<size_t>(end - text.data()), c.end);
    EXPECT_EQ(errno, c.error);
    const std::vector<char16_t> wide = Exact(Widen(c.text));
    char16_t *wend = nullptr;
    EXPECT_EQ(Hex(Bits(wcstod(wide.data(), &wend))), Hex(c.bits));
    EXPECT_EQ(static_cast<size_t>(wend - wide.data()), c.end);
  }
  // A million-digit hexadecimal mantissa is infinity in the 80-bit result too, not a wrapped exponent.
  ExtendedReal x;
  const std::vector<char> hex = Exact("-0x" + std::string(1000000, '7'));
  EXPECT_EQ(strtold(hex.data(), &x, nullptr), SCAN_OVERFLOW | SCAN_NEGATIVE);
  EXPECT_EQ(SignExponent(x), 0xFFFF);
  EXPECT_EQ(Significand(x), 0x8000000000000000u);
}

// ---- the C library's correctly rounded strtod as the reference -------------------------------------

uint64_t UlpDistance(double a, double b) {
  const uint64_t x = Bits(a), y = Bits(b);
  if ((x ^ y) >> 63) return ~0ull;
  return x > y ? x - y : y - x;
}

// Text denoting an integer below 2^64 (at most 19 significant digits) is exact through the scanner, in
// any of its spellings.
TEST_P(Strtod, IntegersAreCorrectlyRounded) {
  auto strtod = lib().Fn<StrtodFn>("strtod");
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    uint64_t v = random() >> (random() % 64);
    std::string digits = std::to_string(v);
    if (digits.size() > 19) digits = digits.substr(0, 19) + "0";
    const int n = static_cast<int>(digits.size());
    const int point = static_cast<int>(random() % (n + 1));
    const std::string forms[] = {
        digits,
        "000" + digits + ".000",
        digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(n - 1),
        digits.substr(0, point) + "." + digits.substr(point) + "e+" + std::to_string(n - point),
        digits + "0000e-4",
        "0.00" + digits + "E" + std::to_string(n + 2),
        "-" + digits,
    };
    for (const std::string &text : forms) {
      SCOPED_TRACE(text);
      char *end = nullptr, *ref_end = nullptr;
      const double got = strtod(text.c_str(), &end);
      const double want = std::strtod(text.c_str(), &ref_end);
      ASSERT_EQ(Hex(Bits(got)), Hex(Bits(want)));
      ASSERT_EQ(end, ref_end);
    }
  }
}

// Hexadecimal text of up to 16 digits in the normal double range is placed exactly and rounded once.
TEST_P(Strtod, HexadecimalIsCorrectlyRounded) {
  auto strtod = lib().Fn<StrtodFn>("strtod");
  std::mt19937_64 random(77);
  const char *hex = "0123456789abcdefABCDEF";
  for (int i = 0; i < 50000; ++i) {
    const int n = 1 + static_cast<int>(random() % 16);
    std::string digits;
    for (int k = 0; k < n; ++k) digits += hex[random() % 22];
    if (digits[0] == '0') digits[0] = '1';
    const int point = static_cast<int>(random() % (n + 1));
    const int exponent = static_cast<int>(random() % 2000) - 1000;
    const std::string text = (random() & 1 ? "-0x" : "0X") + digits.substr(0, point) + "." + digits.substr(point) +
                             (random() & 1 ? "p" : "P") + std::to_string(exponent);
    SCOPED_TRACE(text);
    const double want = std::strtod(text.c_str(), nullptr);
    if (std::fabs(want) < 2.2250738585072014e-308 || std::isinf(want)) continue;
    ASSERT_EQ(Hex(Bits(strtod(text.c_str(), nullptr))), Hex(Bits(want)));
  }
}

// Hexadecimal text about the edge of the denormal range: significands of one to 57 bits (ties, one
// unit beside them, all ones) at every exponent from where the last significand bit falls below 2^-1074
// to where the value is normal. The text is placed exactly in the 80-bit form, then rounded as the
// conversion to double rounds: to 53 bits (ties to even), and for a denormal result shifted right with
// the last bit shifted out added (half up). A zero exponent field in the result gives the range error.
TEST_P(Strtod, HexadecimalAtTheDenormalEdge) {
  auto strtod = lib().Fn<StrtodFn>("strtod");
  auto to_double = [](bool negative, uint64_t significand, int exponent) {  // significand bit 63 set
    uint64_t keep = significand >> 11;
    const uint64_t low = significand & 0x7FF;
    if (low > 0x400 || (low == 0x400 && (keep & 1))) ++keep;
    int e = exponent + 1023;
    if (keep >> 53) {
      keep >>= 1;
      ++e;
    }
    uint64_t bits = 0;
    if (e >= 1) {
      bits = static_cast<uint64_t>(e) << 52 | (keep & 0xFFFFFFFFFFFFF);
    } else if (e >= -52) {
      const uint64_t rounded = keep << 11;
      const int shift = 12 - e;  // 12 to 64
      const uint64_t last_out = (rounded >> (shift - 1)) & 1;
      bits = (shift == 64 ? 0 : rounded >> shift) + last_out;
    }
    return negative ? bits | 0x8000000000000000 : bits;
  };
  const char *fractions[] = {"", "8", "fffffffffffff", "fffffffffffff8", "0000000000001", "00000000000008",
                             "00000000000018", "fffffffffffff7", "00000000000004", "0000000000000c"};
  for (const char *fraction : fractions)
    for (int p = -1080; p <= -1018; ++p)
      for (bool negative : {false, true}) {
        const std::string text =
            std::string(negative ? "-" : "") + "0x1." + fraction + "p" + std::to_string(p);
        SCOPED_TRACE(text);
        const uint64_t significand = 1ull << 63 | std::strtoull(fraction[0] ? fraction : "0", nullptr, 16)
                                                      << (63 - 4 * std::strlen(fraction));
        const uint64_t want = to_double(negative, significand, p);
        errno = 0;
        const double got = strtod(text.c_str(), nullptr);
        EXPECT_EQ(Hex(Bits(got)), Hex(want));
        EXPECT_EQ(errno, (want & 0x7FF0000000000000) == 0 ? ERANGE : 0);
      }
}

// Random decimal text over the whole range: never more than one unit in the last place from the
// correctly rounded result; the share of exact agreement and the largest difference are printed.
TEST_P(Strtod, RandomDecimalsWithinOneUlp) {
  auto strtod = lib().Fn<StrtodFn>("strtod");
  std::mt19937_64 random(4242);
  const struct {
    int min_digits, max_digits;
  } groups[] = {{1, 17}, {20, 40}};
  for (const auto &g : groups) {
    int total = 0, exact = 0;
    uint64_t worst = 0;
    for (int i = 0; i < 200000; ++i) {
      const int n = g.min_digits + static_cast<int>(random() % (g.max_digits - g.min_digits + 1));
      std::string digits(1, static_cast<char>('1' + random() % 9));
      for (int k = 1; k < n; ++k) digits += static_cast<char>('0' + random() % 10);
      const int exponent = static_cast<int>(random() % 650) - 343 - n;  // leading digit from 1e-343 to 1e306
      const std::string text = digits + "e" + std::to_string(exponent);
      const double want = std::strtod(text.c_str(), nullptr);
      const double got = strtod(text.c_str(), nullptr);
      const uint64_t d = UlpDistance(got, want);
      ++total;
      exact += d == 0;
      if (d > worst) worst = d;
      ASSERT_LE(d, 1u) << text;
    }
    std::printf("strtod, %d to %d digits: %.4f%% correctly rounded (%d of %d), largest difference %" PRIu64 " ulp\n",
                g.min_digits, g.max_digits, 100.0 * exact / total, exact, total, worst);
  }
}

NUMERICS_INSTANTIATE_BUILDS(Strtod);

}  // namespace
}  // namespace numerics_test
