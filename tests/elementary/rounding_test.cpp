// Rounding and decomposition. These functions have one path; their tables run on both settings of
// __real87 all the same, to show that nothing in them depends on it.
#include <cerrno>
#include <climits>
#include <cmath>

#include "elementary_cases.h"

namespace numerics_test {
namespace {

// Looks up math functions by name in the library under test, feeds them edge-case operands and
// checks their results, mostly against tables of bit patterns. Comparing bits rather than values
// separates -0.0 from +0.0 and lets a NaN be checked down to its sign and payload, which == cannot
// do. The tests share no state beyond the fixture's library handle, so their order does not
// matter. The instantiation at the end supplies the settings they run on.
class Rounding : public PathTest {};

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;

TEST_P(Rounding, AbsoluteValueFloorAndCeiling) {
  // The floor rows straddle 2^52: just below it doubles are 0.5 apart, so -(2^52 - 0.5) is the
  // last magnitude with a fraction to round, while from 2^52 up every double is an integer and
  // must come back unchanged.
  const DoubleCase cases[] = {
      {"fabs", 0x8000000000000000, 0x0000000000000000},
      {"fabs", 0xC000000000000000, 0x4000000000000000},  // -2
      {"fabs", kNegInf, kInf},
      {"fabs", 0xFFF8000000000001, 0x7FF8000000000001},  // a NaN loses its sign, payload kept
      {"IF@DFABS", 0x8000000000000001, 0x0000000000000001},
      {"floor", 0x4004000000000000, 0x4000000000000000},  // 2.5 -> 2
      {"floor", 0xC004000000000000, 0xC008000000000000},  // -2.5 -> -3
      {"floor", 0xC008000000000000, 0xC008000000000000},  // -3 -> -3
      {"floor", 0xBFE0000000000000, 0xBFF0000000000000},  // -0.5 -> -1
      {"floor", 0x3FE0000000000000, 0x0000000000000000},  // 0.5 -> +0
      {"floor", 0x8000000000000000, 0x8000000000000000},  // -0.0 stays
      {"floor", 0x4330000000000001, 0x4330000000000001},  // 2^52 + 1: integral already
      {"floor", 0xC32FFFFFFFFFFFFF, 0xC330000000000000},  // -(2^52 - 0.5) -> -2^52
      {"floor", kNegInf, kNegInf},
      {"ceil", 0x4004000000000000, 0x4008000000000000},   // 2.5 -> 3
      {"ceil", 0xC004000000000000, 0xC000000000000000},   // -2.5 -> -2
      {"ceil", 0xBFE0000000000000, 0x8000000000000000},   // -0.5 -> -0.0
      {"ceil", 0x0000000000000001, 0x3FF0000000000000},   // the smallest denormal -> 1
      {"ceil", kInf, kInf},
  };
  RunDoubleCases(lib(), cases);
}

TEST_P(Rounding, SinglePrecisionAbsoluteValueWorksOnTheFloatBits) {
  auto fabsf = lib().Fn<float(float)>("IF@FABS");
  // Pairs of input bits and expected bits. Clearing the sign of 0xFF800001 gives 0x7F800001;
  // quieting also sets bit 22, which gives 0x7FC00001.
  const uint32_t cases[][2] = {
      {0xC0000000, 0x40000000}, {0x80000000, 0x00000000}, {0x7F800000, 0x7F800000},
#if defined(__x86_64__)
      {0xFF800001, 0x7F800001},  // a signalling NaN stays signalling: no widening
#else
      {0xFF800001, 0x7FC00001},  // i386 returns floats in st(0): the load quiets a signalling NaN
#endif
  };
  for (const auto &c : cases) EXPECT_EQ(Hex(Bits(fabsf(Float(c[0])))), Hex(c[1]));
}

TEST_P(Rounding, Remainder) {
  const struct {
    const char *name;
    double x, y;
    // Kept as bits because the sign of a zero and the exact NaN matter. The result is x minus y
    // times the quotient truncated toward zero: -7 - (-2 * 3) = -1, and 5.5 - 4 * 1.25 = 0.5.
    uint64_t expected;
  } cases[] = {
      {"fmod", 7.0, 3.0, 0x3FF0000000000000},
      {"fmod", -7.0, 3.0, 0xBFF0000000000000},  // the sign of x
      {"fmod", 7.0, -3.0, 0x3FF0000000000000},
      {"fmod", -0.0, 3.0, 0x8000000000000000},
      {"fmod", 3.0, HUGE_VAL, 0x4008000000000000},
      {"fmod", 1e300, 7.0, Bits(std::fmod(1e300, 7.0))},  // exact at any magnitude
      {"fmod", 5.5, 0.0, 0xFFF8000000000000},             // the runtime's remainder: invalid
      {"IF@DFMOD", 5.5, 1.25, 0x3FE0000000000000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    // The lookup sits inside the loop because the name changes from row to row.
    EXPECT_EQ(Hex(Bits(lib().Fn<double(double, double)>(c.name)(c.x, c.y))), Hex(c.expected));
  }
  // 7.5 - 3 * 2 = 1.5 is exact in a float, so comparing values is enough here.
  EXPECT_EQ(lib().Fn<float(float, float)>("IF@FMOD")(7.5f, 2.0f), 1.5f);
}

TEST_P(Rounding, IntegralAndFractionalParts) {
  const struct {
    double x;
    // Both parts take the sign of x, even when one is zero: -0.5 splits into -0.5 and -0.0.
    uint64_t fraction, integral;
  } cases[] = {
      {-3.25, 0xBFD0000000000000, 0xC008000000000000},
      {2.5, 0x3FE0000000000000, 0x4000000000000000},
      {-0.5, 0xBFE0000000000000, 0x8000000000000000},
      {1e300, 0x0000000000000000, Bits(1e300)},
  };
  auto modf = lib().Fn<double(double, double *)>("modf");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    // No row expects +0.0 as the integral part, so a call that never stores through the pointer
    // fails on every row.
    double integral = 0;
    EXPECT_EQ(Hex(Bits(modf(c.x, &integral))), Hex(c.fraction));
    EXPECT_EQ(Hex(Bits(integral)), Hex(c.integral));
  }
}

TEST_P(Rounding, MantissaAndExponent) {
  const struct {
    // For finite non-zero x that is not treated as zero, x = mantissa * 2^exponent with the
    // mantissa's magnitude in [0.5, 1). The sign bit counts as part of the upper half:
    // 0x8000000000000001 is therefore normalised to -0.5 * 2^-1073, while its positive twin is
    // returned as it is with exponent 0.
    uint64_t x, mantissa;
    int exponent;
  } cases[] = {
      {0x4020000000000000, 0x3FE0000000000000, 4},     // 8 -> 0.5, 4
      {0xC008000000000000, 0xBFE8000000000000, 2},     // -3 -> -0.75, 2
      {0x0000000000000000, 0x0000000000000000, 0},
      {0x0000000000000001, 0x0000000000000001, 0},     // upper half zero: treated as zero
      {0x00000000FFFFFFFF, 0x00000000FFFFFFFF, 0},
      {0x000FFFFFFFFFFFFF, 0x3FEFFFFFFFFFFFFE, -1022},  // a denormal with a non-zero upper half: normalised
      {0x8000000000000001, 0xBFE0000000000000, -1073},
      {0x8000000000000000, 0x8000000000000000, 0},     // -0.0 unchanged
      {0x7FEFFFFFFFFFFFFF, 0x3FEFFFFFFFFFFFFF, 1024},
      {kInf, kInf, 1025},                              // passed through, beyond every threshold
      {0xFFF8000000000000, 0xFFF8000000000000, 1025},
  };
  auto frexp = lib().Fn<double(double, int *)>("frexp");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.x));
    // A value no row expects, so an exponent left unwritten shows up, also where 0 is the right
    // answer.
    int e = 12345;
    EXPECT_EQ(Hex(Bits(frexp(Double(c.x), &e))), Hex(c.mantissa));
    EXPECT_EQ(e, c.exponent);
  }
}

TEST_P(Rounding, ScalingByAPowerOfTwo) {
  const struct {
    uint64_t x;
    int n;
    // A normal result needs a biased exponent from 1 to 2046. The largest double has 2046, so n =
    // -2045 leaves 1 and keeps the fraction, while n = -2046 leaves 0 and gives +0.0. At the other
    // end, 1 + 2045 = 2046 still fits and 1 + 2046 = 2047 overflows to infinity.
    uint64_t expected;
    // Expected errno: overflow sets ERANGE, whereas a result flushed to zero leaves 0.
    int error;
  } cases[] = {
      {0x3FE8000000000000, 2, 0x4008000000000000, 0},         // 0.75 * 4 = 3
      {0x3FF0000000000000, 1023, 0x7FE0000000000000, 0},
      {0x3FF0000000000000, 1024, kInf, ERANGE},               // +HUGE_VAL, no handler
      {0xBFF0000000000000, 5000, kNegInf, ERANGE},
      {0x3FF0000000000000, INT_MAX, kInf, ERANGE},            // clamped to 16000
      {0x3FF0000000000000, -1022, 0x0010000000000000, 0},
      {0x3FF0000000000000, -1023, 0x0000000000000000, 0},     // no denormal results
      {0x3FF8000000000000, -1022, 0x0018000000000000, 0},     // 1.5: the last normal exponent
      {0x3FF8000000000000, -1023, 0x0000000000000000, 0},     // and one below it, fraction bits set
      {0x7FEFFFFFFFFFFFFF, -2046, 0x0000000000000000, 0},
      {0x7FEFFFFFFFFFFFFF, -2045, 0x001FFFFFFFFFFFFF, 0},
      {0x7FEFFFFFFFFFFFFF, -3000, 0x0000000000000000, 0},     // far below, before any clamping
      {0x0010000000000000, 2046, 0x7FF0000000000000, ERANGE},
      {0x0010000000000000, 2045, 0x7FE0000000000000, 0},
      {0x0010000000000000, 3000, kInf, ERANGE},
      {0x3FF0000000000000, -1100, 0x0000000000000000, 0},
      {0xBFF0000000000000, -1100, 0x0000000000000000, 0},     // +0.0, not -0.0
      {0x3FF0000000000000, INT_MIN, 0x0000000000000000, 0},
      {0x0000000000000001, 5, 0x0000000000000001, 0},         // upper half zero: unchanged
      {0x000FFFFFFFFFFFFF, 2, 0x002FFFFFFFFFFFFE, 0},         // a denormal, normalised first
      {0x800FFFFFFFFFFFFF, 1, 0x801FFFFFFFFFFFFE, 0},
      {0x8000000000000000, 3, 0x8000000000000000, 0},         // -0.0 unchanged
      {kInf, -5, kInf, 0},
      {0x7FF8000000000001, 5, 0x7FF8000000000001, 0},
  };
  auto ldexp = lib().Fn<double(double, int)>("ldexp");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.x) + " * 2^" + std::to_string(c.n));
    double result = 0;
    // The call runs inside Observe so that its errno and message are captured along with the
    // result.
    const Outcome o = Observe([&] { result = ldexp(Double(c.x), c.n); });
    EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(o.error, c.error);
    // Holds for the overflow rows too: they report through errno alone.
    EXPECT_EQ(o.message, "");
  }
}

TEST_P(Rounding, TimeDifferenceTakesUnsignedTimes) {
  auto difftime = lib().Fn<double(time_t, time_t)>("difftime");
  // The difference must be negative, so the subtraction cannot be done in unsigned integers: in 32
  // bits, 10 - 20 would wrap to 4294967286.
  EXPECT_EQ(difftime(10, 20), -10.0);
  // Where time_t is a signed 32-bit type the cast yields -1, and a signed reading would give 0 -
  // (-1) = 1. Only the unsigned reading gives -4294967295.
  EXPECT_EQ(difftime(0, static_cast<time_t>(4294967295u)), -4294967295.0);
  EXPECT_EQ(difftime(static_cast<time_t>(4294967295u), 0), 4294967295.0);
}

// The argument must name the fixture class, since GoogleTest runs a TEST_P only for the parameters
// instantiated for its suite.
NUMERICS_INSTANTIATE_PATHS(Rounding);

}  // namespace
}  // namespace numerics_test
