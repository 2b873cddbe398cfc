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
using WcstodFn = double(const wchar_t *, wchar_t **);
using WStrtoldFn = TextScanStatus(const wchar_t *, ExtendedReal *, wchar_t **);

std::wstring Wide(const std::string &s) {
  std::wstring w;
  for (unsigned char c : s) w += static_cast<wchar_t>(c);
  return w;
}

// A heap copy of exactly the text and its NUL, so that the asan configuration sees a read past the end.
std::vector<char> Exact(const std::string &s) { return std::vector<char>(s.c_str(), s.c_str() + s.size() + 1); }
std::vector<wchar_t> Exact(const std::wstring &s) { return std::vector<wchar_t>(s.c_str(), s.c_str() + s.size() + 1); }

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
      {"0x1p-16445", SCAN_UNDERFLOW, 0x0000, 1, 10},
  };
  auto strtold = lib().Fn<StrtoldFn>("__Strtold");
  auto wstrtold = lib().Fn<WStrtoldFn>("__wStrtold");
  for (const ScanCase &c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<char> text = Exact(c.text);
    const std::vector<wchar_t> wide = Exact(Wide(c.text));
    ExtendedReal x, w;
    std::memset(&x, 0x55, sizeof x);
    std::memset(&w, 0x55, sizeof w);
    char *end = nullptr;
    wchar_t *wend = nullptr;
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
    const std::vector<wchar_t> wide = Exact(Wide(c.text));
    char *end = nullptr;
    wchar_t *wend = nullptr;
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
  auto wtof = lib().Fn<double(const wchar_t *)>("_wtof");
  auto watof = lib().Fn<double(const wchar_t *)>("_watof");
  auto cnvs2d = lib().Fn<void(const char *, double *)>("__cnvs2d");
  auto get = lib().Fn<TextToDoubleConverter()>("__get__cnvs2d");
  EXPECT_EQ(atof(" 1.25x"), 1.25);
  EXPECT_EQ(wtof(L"-0x1p-2"), -0.25);
  EXPECT_EQ(watof(L"7e1"), 70.0);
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

// A wide character above 255 belongs to no class, whatever its low byte.
TEST_P(Strtod, WideCharactersAbove255) {
  auto wcstod = lib().Fn<WcstodFn>("wcstod");
  const struct {
    const wchar_t *text;
    double value;
    int end;
  } cases[] = {
      {L"1\x0131", 1.0, 1},       // low byte "1"
      {L"\x0120 5", 0.0, 0},      // low byte blank
      {L"2\x0165", 2.0, 1},       // low byte "e"
      {L"0x1\x0146", 1.0, 3},     // low byte "F"
      {L"3.\x012E" L"5", 3.0, 2}, // low byte "."
      {L"\x0149nf", 0.0, 0},      // low byte "I"
      {L"\xFF10", 0.0, 0},        // a fullwidth digit
  };
  for (const auto &c : cases) {
    wchar_t *end = nullptr;
    EXPECT_EQ(wcstod(c.text, &end), c.value);
    EXPECT_EQ(end - c.text, c.end);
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
    const std::vector<wchar_t> wide = Exact(Wide(c.text));
    wchar_t *wend = nullptr;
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
