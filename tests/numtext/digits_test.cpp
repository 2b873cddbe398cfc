// __LDcvt: the styles, the rounding on the digit string, the zero runs as counts, the special values and
// the buffer sizes it promises.
#include <climits>
#include <cmath>
#include <vector>

#include "numtext_test.h"

namespace numerics_test {
namespace {

// An empty fixture that gives these tests a suite of their own, while lib() comes from BuildTest.
class Ldcvt : public BuildTest {};

// One conversion with everything it must give back. The full text is lead_chars characters of
// buffer, lead_zeros zeros, the next tail_chars characters, then tail_zeros zeros. For 1e22 with
// two digits, "1." with 1, 22, 1, 2 stands for "1", 22 zeros, "." and "00".
struct LdcvtCase {
  const char *what;
  ExtendedReal value;
  ConversionControl in;  // digits, scale, flags, exponent_char, exponent_width
  const char *buffer;
  // The sign is -1 or 0 and is never part of buffer. For a nonzero finite value in the F style the
  // point stands point_position digits after the start of the digits, so a negative one means
  // zeros after the point: 0.005 rounded to 0.01 has digit 1 and position -1.
  int sign, point_position, lead_chars, lead_zeros, tail_chars, tail_zeros;
};

constexpr int kE = CVT_E, kF = CVT_F, kG = CVT_G, kDigits = CVT_DIGITS_ONLY, kAlt = CVT_ALT;

TEST_P(Ldcvt, Cases) {
  // In the E style a positive scale is the number of digits before the point, so e6 keeps 1 + 6
  // digits. In the F style the scale multiplies by a power of ten, and the G style counts its
  // digits as significant ones.
  const ConversionControl f6 = Control(6, 0, kF, 'f', 2), f2 = Control(2, 0, kF, 'f', 2),
                          f0 = Control(0, 0, kF, 'f', 2), e6 = Control(6, 1, kE, 'e', 2),
                          g6 = Control(6, 1, kG, 'e', 2), ecvt5 = Control(5, 1, kG | kDigits, 'G', 0);
  // In the E style the counted zeros fall between mantissa and exponent: 1e-300 leaves "1.e-300"
  // with 2, 6, 5, 0, which reads 1.000000e-300. With scale 2, the F row for 1.5 reads "15", "0",
  // ".", "0", that is 150.0.
  const LdcvtCase cases[] = {
      {"F 1.0", X(1.0L), f6, "1.", 0, 1, 2, 6, 0, 0},
      {"F 0.0", X(0.0L), f6, "0.", 0, 1, 2, 6, 0, 0},
      {"F -0.0", X(-0.0L), f6, "0.", 0, 1, 2, 6, 0, 0},
      {"F 1e22: the zeros are counts", X(1e22L), f2, "1.", 0, 23, 1, 22, 1, 2},
      {"F 0.004 rounds to zero", X(0.004), f2, "0.", 0, 1, 2, 2, 0, 0},
      {"F -0.004 rounds to zero, unsigned", X(-0.004), f2, "0.", 0, 1, 2, 2, 0, 0},
      {"F 0.005 rounds up", X(0.005), f2, "0.1", 0, -1, 2, 1, 1, 0},
      {"F 0.999 carries into the point", X(0.999), f2, "1.", 0, 1, 2, 2, 0, 0},
      {"F 0.5, no digits: away from zero", X(0.5L), f0, "1", 0, 1, 1, 0, 0, 0},
      {"F 2.5, no digits", X(2.5L), f0, "3", 0, 1, 1, 0, 0, 0},
      {"F -2.5 keeps its sign", X(-2.5L), f0, "3", -1, 1, 1, 0, 0, 0},
      {"F 1.5, -2 digits", X(1.5L), Control(-2, 0, kF | kDigits, 'F', 0), "0", 0, 0, 1, 0, 0, 0},
      {"F 123.456, 1 digit", X(123.456), Control(1, 0, kF, 'f', 2), "123.5", 0, 3, 5, 0, 0, 0},
      {"F scale 2 shifts the point", X(1.5L), Control(1, 2, kF, 'f', 2), "15.", 0, 3, 2, 1, 1, 1},
      {"F # with no digits", X(7.0L), Control(0, 0, kF | kAlt, 'f', 2), "7.", 0, 1, 2, 0, 0, 0},
      {"E 12345.678", X(12345.678), e6, "1.234568e+04", 0, 1, 8, 0, 4, 0},
      {"E 1e-300: three exponent digits", X(1e-300), e6, "1.e-300", 0, 1, 2, 6, 5, 0},
      {"E 80-bit 1e4000: four exponent digits", X(1e4000L), e6, "1.e+4000", 0, 1, 2, 6, 6, 0},
      {"E 0.0", X(0.0L), e6, "0.e+00", 0, 1, 2, 6, 4, 0},
      {"E 9.9999996 carries", X(9.9999996), Control(5, 1, kE, 'e', 2), "1.e+01", 0, 1, 2, 5, 4, 0},
      {"E no exponent letter, width 1", X(5e5L), Control(1, 1, kE, 0, 1), "5.+5", 0, 1, 2, 1, 2, 0},
      {"E width 0 means 3", X(5e5L), Control(0, 1, kE, 'E', 0), "5E+005", 0, 1, 0, 0, 6, 0},
      {"E scale 3", X(12345.0L), Control(2, 3, kE, 'e', 2), "123e+02", 0, 3, 0, 0, 7, 0},
      {"E scale 0", X(12345.0L), Control(3, 0, kE, 'e', 2), "0.123e+05", 0, 1, 5, 0, 4, 0},
      {"E scale -2", X(12345.0L), Control(3, -2, kE, 'e', 2), "0.001e+07", 0, 1, 5, 0, 4, 0},
      {"G 0.0001 fixed", X(0.0001), g6, "0.1", 0, -3, 2, 3, 1, 0},
      {"G 0.00001 exponent", X(0.00001), g6, "1e-05", 0, 1, 0, 0, 5, 0},
      {"G 123456 fixed", X(123456.0L), g6, "123456", 0, 6, 6, 0, 0, 0},
      {"G 1234567 exponent", X(1234567.0L), g6, "1.23457e+06", 0, 1, 7, 0, 4, 0},
      {"G trailing zeros go", X(1.5L), g6, "1.5", 0, 1, 3, 0, 0, 0},
      {"G # keeps them", X(1.5L), Control(6, 1, kG | kAlt, 'e', 2), "1.5", 0, 1, 3, 4, 0, 0},
      {"G 9.9999996 with 6 digits", X(9.9999996), g6, "1", 0, 2, 1, 1, 0, 0},
      {"ecvt 1.5", X(1.5L), ecvt5, "15", 0, 1, 2, 0, 0, 0},
      {"ecvt 0.0", X(0.0L), ecvt5, "0", 0, 0, 1, 0, 0, 0},
      {"ecvt 0.00123", X(0.00123), ecvt5, "123", 0, -2, 0, 2, 3, 0},
      {"ecvt 99999.5 carries", X(99999.5L), ecvt5, "1", 0, 6, 1, 5, 0, 0},
      {"80-bit denormal is zero", Extended(0x8000, 1), f2, "0.", 0, 1, 2, 2, 0, 0},
      {"NaN", Extended(0xFFFF, 0xC000000000000000), Control(6, 1, kE | CVT_UPPER, 'E', 2), "NAN", -1, 0, 3, 0, 0, 0},
      {"infinity", Extended(0x7FFF, 0x8000000000000000), f6, "inf", 0, 0, 3, 0, 0, 0},
      {"pseudo-infinity is a NaN", Extended(0x7FFF, 0), f6, "nan", 0, 0, 3, 0, 0, 0},
  };
  auto ldcvt = lib().Fn<LdcvtFn>("__LDcvt");
  for (const LdcvtCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The control block carries both settings and results, so each case works on its own copy and
    // c.in stays available for the flag check.
    ConversionControl cc = c.in;
    // No case expects 77, so a result field that the call leaves unwritten fails its comparison.
    cc.sign = cc.point_position = cc.lead_chars = cc.lead_zeros = cc.tail_chars = cc.tail_zeros = 77;
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    ldcvt(&c.value, &cc, buffer);
    EXPECT_STREQ(buffer, c.buffer);
    EXPECT_EQ(cc.sign, c.sign);
    EXPECT_EQ(cc.point_position, c.point_position);
    EXPECT_EQ(cc.lead_chars, c.lead_chars);
    EXPECT_EQ(cc.lead_zeros, c.lead_zeros);
    EXPECT_EQ(cc.tail_chars, c.tail_chars);
    EXPECT_EQ(cc.tail_zeros, c.tail_zeros);
    // The special flag must be set exactly when the exponent field is all ones, which covers NaN,
    // infinity and pseudo-infinity. The mask drops the sign bit.
    EXPECT_EQ((cc.flags & CVT_SPECIAL) != 0, (SignExponent(c.value) & 0x7FFF) == 0x7FFF);
    EXPECT_EQ(cc.flags & ~CVT_SPECIAL, c.in.flags);
    // The stored characters are all accounted for by the two character counts; the zeros exist
    // only as numbers.
    EXPECT_EQ(cc.lead_chars + cc.tail_chars, static_cast<int>(std::strlen(buffer)));
  }
}

// The exponent width used is stored back: 0 means 3, smaller minimums grow with the exponent, widths
// above 3 stay.
TEST_P(Ldcvt, ExponentWidth) {
  const struct {
    long double value;
    int width_in, width_out;
    const char *text;
  } cases[] = {
      {5.0L, 0, 3, "5e+000"},   {5.0L, 1, 1, "5e+0"},      {5e12L, 1, 2, "5e+12"},   {5e123L, 2, 3, "5e+123"},
      {5e1234L, 2, 4, "5e+1234"}, {5e-1234L, 3, 4, "5e-1234"}, {5.0L, 4, 4, "5e+0000"}, {5.0L, 9, 9, "5e+0000"},
  };
  auto ldcvt = lib().Fn<LdcvtFn>("__LDcvt");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // No digits after a scale of 1 leaves the mantissa as a bare "5", so the texts differ only in
    // their exponents.
    ConversionControl cc = Control(0, 1, kE, 'e', c.width_in);
    const ExtendedReal x = X(c.value);
    char buffer[64];
    ldcvt(&x, &cc, buffer);
    EXPECT_EQ(Pieces(buffer, cc), c.text);
    EXPECT_EQ(cc.exponent_width, c.width_out);
  }
  // Every width setting at and below each step of the exponent (10, 100, 1000), both signs: the width
  // is the setting (3 for 0), grown to 2, 3 or 4 digits from those steps on, and never more than four
  // digits are written.
  for (int width = 0; width <= 5; ++width)
    for (int p : {9, 10, 99, 100, 999, 1000})
      for (int sign : {1, -1}) {
        // The steps below build on each other: width 1 with exponent 1000 goes from 1 to 2, 3 and
        // then 4, while width 5 is left alone.
        int w = width == 0 ? 3 : width;
        if (p >= 10 && w < 2) w = 2;
        if (p >= 100 && w < 3) w = 3;
        if (p >= 1000 && w < 4) w = 4;
        const std::string digits = std::to_string(p);
        // Only the written digits are capped at four, not the stored width: width 5 with exponent
        // 9 shows "5e+0009" and still gives back 5.
        const size_t shown = w < 4 ? static_cast<size_t>(w) : 4;
        const std::string text = std::string("5e") + (sign < 0 ? "-" : "+") +
                                 std::string(shown > digits.size() ? shown - digits.size() : 0, '0') + digits;
        SCOPED_TRACE(text + " at width " + std::to_string(width));
        ConversionControl cc = Control(0, 1, kE, 'e', width);
        // The product needs long double, since 5e999 and 5e-1000 lie outside the range of double.
        // A leading 5 is far from a power of ten, so a small error in pow cannot change the
        // exponent.
        const ExtendedReal x = X(5.0L * std::pow(10.0L, sign * p));
        char buffer[64];
        ldcvt(&x, &cc, buffer);
        EXPECT_EQ(Pieces(buffer, cc), text);
        EXPECT_EQ(cc.exponent_width, w);
      }
}

// The significant-digit limit: 20, 23 for an 80-bit argument, twice that with CVT_MORE_DIGITS; past it
// the digits are given up (never zeros written in their place), and the kept ones are rounded there.
TEST_P(Ldcvt, SignificantDigitLimit) {
  const struct {
    int flags, limit;
  } cases[] = {{0, 20}, {CVT_EXTENDED, 23}, {CVT_MORE_DIGITS, 40}, {CVT_EXTENDED | CVT_MORE_DIGITS, 46}};
  auto ldcvt = lib().Fn<LdcvtFn>("__LDcvt");
  // A third has no run of trailing zeros that would be dropped, so the number of characters
  // written shows the limit itself.
  const ExtendedReal third = X(1.0L / 3.0L);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.limit);
    // Sixty digits after the point ask for 61 significant ones, more than the largest limit of 46.
    ConversionControl cc = Control(60, 1, kE | c.flags, 'e', 2);
    char buffer[128];
    ldcvt(&third, &cc, buffer);
    const std::string text = Pieces(buffer, cc);
    EXPECT_EQ(cc.lead_chars - 1, c.limit) << text;  // "3." and limit - 1 digits
    // The zeros make up the requested precision: at limit 20, 19 digits after the point are
    // written and 41 are counted.
    EXPECT_EQ(cc.lead_zeros, 60 - (c.limit - 1));
    EXPECT_EQ(text.substr(0, 8), "3.333333");
  }
}

// No precision, digit count or scale makes __LDcvt write past the sizes it promises: L + 3 bytes in the
// F style, |scale| + L + 9 in the E style, 4 for NaN and infinity. The buffers are exactly that long
// (heap blocks, so that the asan configuration sees a byte too far).
TEST_P(Ldcvt, StaysInsideItsBuffer) {
  auto ldcvt = lib().Fn<LdcvtFn>("__LDcvt");
  const ExtendedReal values[] = {X(1e300L), X(1e-300L), X(1.0L / 3.0L), X(0.0L), X(9.999999999999999999e4931L),
                                 X(3.6e-4951L), X(123456789012345678.0L), X(0.5L), Extended(0x7FFF, 0x8000000000000000)};
  // The extremes probe sums of digits and scale at the edge of int: INT_MAX - 7 plus 5 still fits,
  // plus 40 does not.
  const int digit_counts[] = {INT_MAX, INT_MAX - 7, INT_MIN, -1, 0, 1, 17, 100000};
  const int scales[] = {0, 1, 5, -5, 40, -40};
  const int flag_sets[] = {kF, kE, kG, kG | kDigits, kF | kDigits, kE | kAlt, kG | kAlt};
  const int limits[] = {0, CVT_EXTENDED, CVT_MORE_DIGITS, CVT_EXTENDED | CVT_MORE_DIGITS};
  for (const ExtendedReal &v : values)
    for (int digits : digit_counts)
      for (int scale : scales)
        for (int flags : flag_sets)
          for (int limit : limits) {
            const int l = (limit & CVT_EXTENDED ? 23 : 20) * (limit & CVT_MORE_DIGITS ? 2 : 1);
            // Digits-only G writes no exponent and so gets the F bound. Plain G may choose an
            // exponent and needs the larger one: with l = 20 and scale -40 that is 69 bytes
            // against 23.
            const bool f_style = flags & kF || (flags & kG && flags & kDigits);
            const size_t size =
                f_style ? l + 3 : static_cast<size_t>(std::max(l + 3, std::abs(scale) + l + 9));
            std::vector<char> buffer(size);
            ConversionControl cc = Control(digits, scale, flags | limit, 'e', 2);
            ldcvt(&v, &cc, buffer.data());
            // A length below size leaves room for the terminating NUL. ASSERT ends the test at the
            // first bad combination instead of reporting thousands.
            ASSERT_LT(std::strlen(buffer.data()), size);
            ASSERT_EQ(static_cast<size_t>(cc.lead_chars + cc.tail_chars), std::strlen(buffer.data()));
            // A count that overflowed on a huge precision would typically show up as negative.
            ASSERT_GE(cc.lead_zeros, 0);
            ASSERT_GE(cc.tail_zeros, 0);
          }
}

// Tests written with TEST_P run only for the parameters an instantiation supplies.
NUMERICS_INSTANTIATE_BUILDS(Ldcvt);

}  // namespace
}  // namespace numerics_test
