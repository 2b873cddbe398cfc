// The conversions to and from the 80-bit format on tables of bit patterns: exact conversions in, the
// integer conversions' truncation, rounding and fixed out-of-range values, the rounding of double and
// float results with their denormal, overflow and NaN rules, and the raisers.
#include "numerics_test.h"

namespace numerics_test {
namespace {

// The 80-bit format stores its integer bit explicitly as bit 63. With nothing else set the
// significand stands for exactly 1, so this value serves for 1.0, for other powers of two and,
// under exponent 0x7FFF, for infinity.
constexpr uint64_t kOne = 0x8000000000000000;

// Prints the sign and exponent word, then the significand, at fixed width. Check compares these
// strings rather than numbers, so two results match only if all ten bytes do, and a failure shows
// both encodings in the same form as the tables.
std::string Text(uint16_t se, uint64_t sig) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", se, static_cast<unsigned long long>(sig));
  return text;
}

std::string Text(const ExtendedReal &x) { return Text(SignExponent(x), Significand(x)); }

// A result is all ten bytes; the bytes after it stay as they were.
struct Result {
  // Ten bytes for the value and six behind it as a guard against a store that is too wide.
  unsigned char bytes[16];
  // The fill covers the value bytes too. A conversion that writes nothing leaves
  // A5A5:A5A5A5A5A5A5A5A5, which no table expects, so it fails the comparison.
  Result() { std::memset(bytes, 0xA5, sizeof bytes); }
  ExtendedReal *get() { return reinterpret_cast<ExtendedReal *>(bytes); }
  bool TailUntouched() const {
    for (int i = 10; i < 16; ++i)
      if (bytes[i] != 0xA5) return false;
    return true;
  }
};

// Fixture for the tests below. Check serves the two tests that convert into the 80-bit format; the
// tests that convert out of it compare integers, doubles or floats and do their own guarding.
class Ext80Convert : public BuildTest {
 protected:
  // Calls fn(result), then checks the ten bytes, the untouched tail and the raisers.
  template <class F>
  void Check(F &&fn, uint16_t se, uint64_t sig, unsigned raised, const std::string &what) {
    // A new buffer for each call, so a result left by an earlier row cannot make this one pass.
    Result r;
    // Clearing must come before the call: the last check compares the raised value exactly, and a
    // report left from an earlier row would be blamed on this one.
    lib().ClearRaised();
    fn(r.get());
    EXPECT_EQ(Text(*r.get()), Text(se, sig)) << what;
    EXPECT_TRUE(r.TailUntouched()) << what;
    EXPECT_EQ(lib().Raised(), raised) << what;
  }
};

TEST_P(Ext80Convert, IntegersIn) {
  // The 32-bit entries take their operand by value, the 64-bit ones through a pointer; the
  // signatures given here have to match that.
  auto i4 = lib().Fn<void(int, ExtendedReal *)>("__I4LD");
  auto u4 = lib().Fn<void(unsigned, ExtendedReal *)>("__U4LD");
  auto i8 = lib().Fn<void(const long long *, ExtendedReal *)>("__I8LD");
  auto u8 = lib().Fn<void(const unsigned long long *, ExtendedReal *)>("__U8LD");
  // The magnitude is shifted left until its top bit reaches bit 63, and the exponent is 0x3FFF
  // plus that bit's original position. For 5, binary 101, the top bit is bit 2: exponent 0x4001,
  // significand 0xA000000000000000. INT32_MIN has magnitude 2^31, so 0x401E with the sign bit
  // gives 0xC01E. Zero has no top bit and is all zeros.
  const struct {
    int32_t n;
    uint16_t se;
    uint64_t sig;
  } signed32[] = {
      {0, 0x0000, 0},
      {1, 0x3FFF, kOne},
      {-1, 0xBFFF, kOne},
      {5, 0x4001, 0xA000000000000000},
      {INT32_MIN, 0xC01E, kOne},
      {INT32_MAX, 0x401D, 0xFFFFFFFE00000000},
  };
  for (const auto &c : signed32)
    Check([&](ExtendedReal *r) { i4(c.n, r); }, c.se, c.sig, 0, "__I4LD " + std::to_string(c.n));
  // 0x80000000 is the row that separates this entry from the signed one: here it is +2^31 with
  // exponent 0x401E, while the same bits as an int give 0xC01E.
  const struct {
    uint32_t n;
    uint16_t se;
    uint64_t sig;
  } unsigned32[] = {{0, 0x0000, 0}, {1, 0x3FFF, kOne}, {0x80000000u, 0x401E, kOne},
                    {0xFFFFFFFFu, 0x401E, 0xFFFFFFFF00000000}};
  for (const auto &c : unsigned32)
    Check([&](ExtendedReal *r) { u4(c.n, r); }, c.se, c.sig, 0, "__U4LD " + std::to_string(c.n));
  // Several rows have bits on both sides of the 32-bit boundary. For -(2^32 + 1) the magnitude
  // 0x100000001 has its top bit at 32; shifted left by 31 it becomes 0x8000000080000000, with
  // exponent 0x401F plus the sign.
  const struct {
    int64_t n;
    uint16_t se;
    uint64_t sig;
  } signed64[] = {
      {0, 0x0000, 0},
      {1, 0x3FFF, kOne},
      {-1, 0xBFFF, kOne},
      {int64_t{1} << 32, 0x401F, kOne},
      {-((int64_t{1} << 32) + 1), 0xC01F, 0x8000000080000000},
      {INT64_MIN, 0xC03E, kOne},
      {INT64_MAX, 0x403D, 0xFFFFFFFFFFFFFFFE},
      {0x123456789, 0x401F, 0x91A2B3C480000000},
  };
  for (const auto &c : signed64) {
    // The entry takes a pointer to long long, and int64_t may be a different type of the same
    // size, so the value is copied rather than its address converted.
    const long long n = c.n;
    Check([&](ExtendedReal *r) { i8(&n, r); }, c.se, c.sig, 0, "__I8LD " + std::to_string(c.n));
  }
  // The significand has 64 bits, so even 0xFFFFFFFFFFFFFFFF converts without rounding. Values with
  // bit 63 set must come out positive.
  const struct {
    uint64_t n;
    uint16_t se;
    uint64_t sig;
  } unsigned64[] = {{0, 0x0000, 0},
                    {1, 0x3FFF, kOne},
                    {0xFFFFFFFFFFFFFFFF, 0x403E, 0xFFFFFFFFFFFFFFFF},
                    {0x8000000000000000, 0x403E, kOne},
                    {0xFFFFFFFF, 0x401E, 0xFFFFFFFF00000000}};
  for (const auto &c : unsigned64) {
    const unsigned long long n = c.n;
    Check([&](ExtendedReal *r) { u8(&n, r); }, c.se, c.sig, 0, "__U8LD " + std::to_string(c.n));
  }
}

TEST_P(Ext80Convert, DoublesAndFloatsIn) {
  auto fd = lib().Fn<void(const double *, ExtendedReal *)>("__iFDLD");
  auto fs = lib().Fn<void(const float *, ExtendedReal *)>("__iFSLD");
  // For normal doubles the exponent grows by 0x3C00 (0x3FFF - 0x3FF) and the 52-bit fraction moves
  // left by 11 below an explicit integer bit. So 1.5 goes from exponent 0x3FF to 0x3FFF, and its
  // fraction becomes bit 62. Denormals become normal because the wider exponent range can hold
  // them: 2^-1074 has exponent 16383 - 1074 = 0x3BCD. A signalling NaN is made quiet by setting
  // bit 62 while its payload is kept.
  const struct {
    uint64_t bits;
    uint16_t se;
    uint64_t sig;
    unsigned raised;
  } doubles[] = {
      {0x3FF8000000000000, 0x3FFF, 0xC000000000000000, 0},  // 1.5
      {0xBFF0000000000000, 0xBFFF, kOne, 0},
      {0x0000000000000000, 0x0000, 0, 0},
      {0x8000000000000000, 0x0000, 0, 0},                   // -0.0 gives +0
      {0x0000000000000001, 0x3BCD, kOne, 0},                // 2^-1074
      {0x800FFFFFFFFFFFFF, 0xBC00, 0xFFFFFFFFFFFFF000, 0},  // largest denormal
      {0x0010000000000000, 0x3C01, kOne, 0},
      {0x7FEFFFFFFFFFFFFF, 0x43FE, 0xFFFFFFFFFFFFF800, 0},
      {0x7FF0000000000000, 0x7FFF, kOne, 0},
      {0xFFF0000000000000, 0xFFFF, kOne, 0},
      {0x7FF8000000000000, 0x7FFF, 0xC000000000000000, CRUNTIME_INVALID},  // quiet NaN still reports
      {0xFFF0000000000001, 0xFFFF, 0xC000000000000800, CRUNTIME_INVALID},  // signalling NaN made quiet
      {0x7FFFFFFFFFFFFFFF, 0x7FFF, 0xFFFFFFFFFFFFF800, CRUNTIME_INVALID},
  };
  for (const auto &c : doubles) {
    const double x = Double(c.bits);
    Check([&](ExtendedReal *r) { fd(&x, r); }, c.se, c.sig, c.raised, "__iFDLD " + Hex(c.bits));
  }
  // Here the exponent grows by 0x3F80 and the 23-bit fraction moves left by 40. For -3, exponent
  // 0x80 becomes 0x4000, and 0xC000 with the sign. There is no raised column because no row
  // reports anything, NaNs included, unlike the double entry.
  const struct {
    uint32_t bits;
    uint16_t se;
    uint64_t sig;
  } floats[] = {
      {0x3F800000, 0x3FFF, kOne},
      {0xC0400000, 0xC000, 0xC000000000000000},  // -3
      {0x80000000, 0x0000, 0},                   // -0.0f gives +0
      {0x00000001, 0x3F6A, kOne},                // 2^-149
      {0x807FFFFF, 0xBF80, 0xFFFFFE0000000000},
      {0x00800000, 0x3F81, kOne},
      {0x7F7FFFFF, 0x407E, 0xFFFFFF0000000000},
      {0xFF800000, 0xFFFF, kOne},
      {0x7FC00000, 0x7FFF, 0xC000000000000000},
      {0x7F800001, 0x7FFF, 0xC000010000000000},  // made quiet, no report
  };
  for (const auto &c : floats) {
    const float x = Float(c.bits);
    Check([&](ExtendedReal *r) { fs(&x, r); }, c.se, c.sig, 0, "__iFSLD " + Hex(c.bits));
  }
}

TEST_P(Ext80Convert, IntegersOut) {
  auto i4 = lib().Fn<int(const ExtendedReal *)>("__LDI4");
  auto u4 = lib().Fn<unsigned(const ExtendedReal *)>("__LDU4");
  // Rounds to nearest with halves away from zero, where the other three truncate: 2.5 gives 3 and
  // -2.5 gives -3.
  auto ru4 = lib().Fn<unsigned(const ExtendedReal *)>("__RLDU4");
  auto i8 = lib().Fn<void(const ExtendedReal *, long long *)>("__LDI8");
  // One row per value: __LDI4, __LDU4, __RLDU4, __LDI8.
  const struct {
    uint16_t se;
    uint64_t sig;
    // Held as unsigned bit patterns. __LDI4 gives 0x80000000 outside the int range. The two
    // unsigned entries accept magnitudes below 2^32 and negate modulo 2^32, so -2.5 truncates to
    // 0xFFFFFFFE; from 2^32 up they give 0x80000000 as well. The range is judged before rounding:
    // 2^32 - 0.5 is still inside, rounds up to 2^32 and keeps the low 32 bits, which are 0.
    uint32_t i4, u4, ru4;
    // The out-of-range value 0x8000000000000000 is also the correct result for -2^63, so a caller
    // cannot tell the two apart from the result.
    uint64_t i8;
  } cases[] = {
      {0x4000, 0xA000000000000000, 2, 2, 3, 2},                                    // 2.5
      {0xC000, 0xA000000000000000, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFFFFFFFFFE},  // -2.5
      {0x3FFE, kOne, 0, 0, 1, 0},                                                  // 0.5
      {0xBFFE, kOne, 0, 0, 0xFFFFFFFF, 0},                                         // -0.5
      {0x3FFD, 0x999999999999999A, 0, 0, 0, 0},                                    // 0.3
      {0xBFFE, 0xB333333333333333, 0, 0, 0xFFFFFFFF, 0},                           // -0.7
      {0xBFFF, 0xC000000000000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFF},  // -1.5
      {0xBFFF, kOne, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF},      // -1.0
      {0x3FFE, 0xFFFFFFFFFFFFFFFF, 0, 0, 1, 0},                                    // just below 1
      {0x401D, 0xFFFFFFFE00000000, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},  // 2^31 - 1
      {0x401E, kOne, 0x80000000, 0x80000000, 0x80000000, 0x80000000},              // 2^31
      {0xC01E, kOne, 0x80000000, 0x80000000, 0x80000000, 0xFFFFFFFF80000000},      // -2^31
      {0x401E, 0xFFFFFFFF00000000, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // 2^32 - 1
      {0x401E, 0xFFFFFFFF80000000, 0x80000000, 0xFFFFFFFF, 0, 0xFFFFFFFF},         // 2^32 - 0.5: wraps
      {0x401F, kOne, 0x80000000, 0x80000000, 0x80000000, 0x100000000},             // 2^32
      {0x403D, 0xFFFFFFFFFFFFFFFE, 0x80000000, 0x80000000, 0x80000000, 0x7FFFFFFFFFFFFFFF},
      {0x403E, kOne, 0x80000000, 0x80000000, 0x80000000, 0x8000000000000000},      // 2^63
      {0xC03E, kOne, 0x80000000, 0x80000000, 0x80000000, 0x8000000000000000},      // -2^63
      {0x0000, 0, 0, 0, 0, 0},
      {0x8000, 0x0000000000000001, 0, 0, 0, 0},                                    // denormal
      {0x7FFF, kOne, 0x80000000, 0x80000000, 0x80000000, 0x8000000000000000},      // infinity
      {0xFFFF, 0xC000000000000000, 0x80000000, 0x80000000, 0x80000000, 0x8000000000000000},  // NaN
  };
  for (const auto &c : cases) {
    const ExtendedReal x = Extended(c.se, c.sig);
    SCOPED_TRACE(Text(x));
    // Cleared once for the whole row. The check at its end expects no report, even for NaN,
    // infinity and out-of-range values.
    lib().ClearRaised();
    EXPECT_EQ(static_cast<uint32_t>(i4(&x)), c.i4) << "__LDI4";
    EXPECT_EQ(u4(&x), c.u4) << "__LDU4";
    EXPECT_EQ(ru4(&x), c.ru4) << "__RLDU4";
    // The second element is the guard for __LDI8, which stores through a pointer.
    long long n[2] = {0, 0x5A5A5A5A5A5A5A5A};
    i8(&x, &n[0]);
    EXPECT_EQ(static_cast<uint64_t>(n[0]), c.i8) << "__LDI8";
    EXPECT_EQ(n[1], 0x5A5A5A5A5A5A5A5A) << "__LDI8 writes eight bytes";
    EXPECT_EQ(lib().Raised(), 0u);
  }
}

TEST_P(Ext80Convert, DoublesOut) {
  auto ld_fd = lib().Fn<void(const ExtendedReal *, double *)>("__iLDFD");
  // A normal result keeps 53 of the 64 significand bits; the low 11 are dropped and 0x400 is
  // exactly half. With 0x...C00 the last kept bit is 1 and the rest is a tie, so it rounds up to
  // the even 2. Denormal results are rounded twice, first to 53 bits and then half up at the
  // denormal's last place: 3BCB:FFFFFFFFFFFFFFFF first becomes 2^-1075, which is half of 2^-1074,
  // and ends as 1. NaN payloads go through the same rounding, which is why some turn into
  // infinities.
  const struct {
    uint16_t se;
    uint64_t sig;
    uint64_t bits;
    // Overflow is reported when a finite value becomes infinite. Infinity itself, NaNs and results
    // that shrink to zero report nothing.
    unsigned raised;
  } cases[] = {
      {0x3FFF, 0x8000000000000400, 0x3FF0000000000000, 0},  // 1 + 2^-53: tie to even
      {0x3FFF, 0x8000000000000600, 0x3FF0000000000001, 0},  // 1 + 3 x 2^-54
      {0x3FFF, 0x8000000000000C00, 0x3FF0000000000002, 0},  // tie, odd: up
      {0x3FFF, 0x8000000000000401, 0x3FF0000000000001, 0},  // sticky
      {0xBFFF, 0xFFFFFFFFFFFFFC00, 0xC000000000000000, 0},  // carry out: -2
      {0x3C00, 0xC000000000000000, 0x000C000000000000, 0},  // 1.5 x 2^-1023: denormal
      {0x3BCD, 0xA000000000000000, 0x0000000000000001, 0},  // 1.25 x 2^-1074
      {0x3BCD, 0xC000000000000000, 0x0000000000000002, 0},  // 1.5 x 2^-1074: half up
      {0x3BCC, kOne, 0x0000000000000001, 0},                // 2^-1075: half up, not to even
      {0x3BCB, 0xFFFFFFFFFFFFFFFF, 0x0000000000000001, 0},  // rounds to 2^-1075 first
      {0x3BCB, kOne, 0x0000000000000000, 0},                // 2^-1076
      {0x3C00, 0xFFFFFFFFFFFFF800, 0x0010000000000000, 0},  // the last bit carries into the exponent
      {0x3C00, 0xFFFFFFFFFFFFFC00, 0x0010000000000000, 0},  // the first rounding carries
      {0xBBB3, kOne, 0x8000000000000000, 0},                // -2^-1100 gives -0.0
      {0x8000, 0, 0x8000000000000000, 0},                   // -0 stays -0
      {0x0000, 0x0000000000000001, 0x0000000000000000, 0},  // 80-bit denormal
      {0x43FE, 0xFFFFFFFFFFFFFBFF, 0x7FEFFFFFFFFFFFFF, 0},  // largest double
      {0x43FE, 0xFFFFFFFFFFFFFC00, 0x7FF0000000000000, CRUNTIME_OVERFLOW},  // rounds beyond the range
      {0xC3FF, kOne, 0xFFF0000000000000, CRUNTIME_OVERFLOW},                // -2^1024
      {0x7FFE, kOne, 0x7FF0000000000000, CRUNTIME_OVERFLOW},
      {0x7FFF, kOne, 0x7FF0000000000000, 0},                // infinity, no report
      {0xFFFF, 0xC000000000000000, 0xFFF8000000000000, 0},  // the default NaN
      {0x7FFF, 0x8000000000000800, 0x7FF0000000000001, 0},  // signalling NaN stays signalling
      {0x7FFF, 0x8000000000000400, 0x7FF0000000000000, 0},  // payload only below: tie, infinity
      {0x7FFF, 0x8000000000000401, 0x7FF0000000000001, 0},  // ... rounded up: a NaN
      {0xFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFF0000000000000, 0},  // rounding carries out: -infinity
  };
  for (const auto &c : cases) {
    const ExtendedReal x = Extended(c.se, c.sig);
    // The second element shows whether the store goes beyond eight bytes.
    double r[2] = {0.0, Double(0x5A5A5A5A5A5A5A5A)};
    lib().ClearRaised();
    ld_fd(&x, &r[0]);
    // Compared as bits because as doubles -0.0 equals 0.0 and a NaN does not equal itself, so
    // neither the sign of zero nor a payload could be checked.
    EXPECT_EQ(Hex(Bits(r[0])), Hex(c.bits)) << Text(x);
    EXPECT_EQ(Bits(r[1]), 0x5A5A5A5A5A5A5A5Au) << Text(x);
    EXPECT_EQ(lib().Raised(), c.raised) << Text(x);
  }
}

TEST_P(Ext80Convert, FloatsOut) {
  auto ld_fs = lib().Fn<void(const ExtendedReal *, float *)>("__iLDFS");
  // A float keeps 24 significand bits and drops 40, so half is 0x8000000000. Rounding comes before
  // the check against 2^-126: 3F80:FFFFFF8000000000 is a tie with an odd last bit, carries to
  // 2^-126 and survives as 0x00800000, while the next smaller significand stays below and becomes
  // +0. The sign is lost with it, whereas the double conversion keeps -0.0.
  const struct {
    uint16_t se;
    uint64_t sig;
    uint32_t bits;
  } cases[] = {
      {0x3FFF, 0x8000008000000000, 0x3F800000},  // 1 + 2^-24: tie to even
      {0x3FFF, 0x800000C000000000, 0x3F800001},  // 1 + 3 x 2^-25
      {0x3FFF, 0x8000008000000001, 0x3F800001},  // sticky
      {0xBFFF, 0xFFFFFF8000000000, 0xC0000000},  // carry out: -2
      {0x3F81, kOne, 0x00800000},                // 2^-126
      {0x3F80, 0xFFFFFF8000000000, 0x00800000},  // rounds up into the normal range
      {0x3F80, 0xFFFFFF7FFFFFFFFF, 0x00000000},  // below the normal range: +0, no denormal
      {0xBF7D, kOne, 0x00000000},                // -2^-130 gives +0
      {0x8000, 0, 0x00000000},                   // -0 gives +0
      {0x407E, 0xFFFFFF0000000000, 0x7F7FFFFF},  // largest float
      {0x407E, 0xFFFFFF8000000000, 0x7F800000},  // rounds beyond the range: infinity
      {0x407F, kOne, 0x7F800000},                // 2^128
      {0xC3FF, kOne, 0xFF800000},
      {0xFFFF, kOne, 0xFF800000},
      {0xFFFF, 0xC000000000000000, 0xFFC00000},  // the default NaN
      {0x7FFF, 0x8000010000000000, 0x7F800001},
      {0x7FFF, 0x8000008000000000, 0x7F800000},  // payload only below: tie, infinity
      {0xFFFF, 0xFFFFFFFFFFFFFFFF, 0xFF800000},  // rounding carries out: -infinity
  };
  for (const auto &c : cases) {
    const ExtendedReal x = Extended(c.se, c.sig);
    float r[2] = {0.0f, Float(0x5A5A5A5A)};
    // Needed although every row expects zero: a report left over from earlier calls would
    // otherwise fail the check below.
    lib().ClearRaised();
    ld_fs(&x, &r[0]);
    EXPECT_EQ(Hex(Bits(r[0])), Hex(c.bits)) << Text(x);
    EXPECT_EQ(Bits(r[1]), 0x5A5A5A5Au) << Text(x);
    EXPECT_EQ(lib().Raised(), 0u) << Text(x) << ": the float conversion reports nothing";
  }
}

// Supplies the parameters for the TEST_P cases above, which do not run without an instantiation.
NUMERICS_INSTANTIATE_BUILDS(Ext80Convert);

}  // namespace
}  // namespace numerics_test
