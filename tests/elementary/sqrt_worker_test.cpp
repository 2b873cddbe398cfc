// The square root worker and its forms on both paths, and the magnitude functions: true values, the
// domain error with its message line and errno, the upper-half convention of the software path, and the
// scaled form of hypot and cabs where the sum of squares leaves the normal range.
#include <cerrno>

#include "elementary_cases.h"

namespace numerics_test {
namespace {

class SquareRoot : public PathTest {};

TEST_P(SquareRoot, TrueValuesAndTheDomainError) {
  const bool x87 = path() == Path::X87;
  for (const char *name : {"sqrt", "IF@DSQRT"}) {
    const DoubleCase cases[] = {
        {name, 0x0000000000000000, 0x0000000000000000},
        {name, 0x4010000000000000, 0x4000000000000000},  // 4 -> exactly 2 on both paths
        {name, 0x4000000000000000, 0x3FF6A09E667F3BCD},  // 2
        // The largest double: both paths round the root to 64 bits first, which lands on the halfway
        // point of the double grid, and the tie goes to 2^512 (the true root is 0x5FEFFFFFFFFFFFFF).
        {name, 0x7FEFFFFFFFFFFFFF, 0x5FF0000000000000},
        {name, 0x000FFFFFFFFFFFFF, 0x1FFFFFFFFFFFFFFF},  // a denormal with a non-zero upper half
        // The smallest denormal: its upper half is zero, so the software path returns it unchanged.
        {name, 0x0000000000000001, x87 ? 0x1E60000000000000ull : 0x0000000000000001ull},
        {name, 0x7FF0000000000000, 0x7FF0000000000000},
        {name, 0x8000000000000000, 0x0000000000000000, EDOM, "Domain error in sqrt\n"},  // -0.0
        {name, 0xBFF0000000000000, 0x0000000000000000, EDOM, "Domain error in sqrt\n"},
        {name, 0xFFF0000000000000, 0x0000000000000000, EDOM, "Domain error in sqrt\n"},
    };
    RunDoubleCases(lib(), cases);
  }
  auto sqrtf = lib().Fn<float(float)>("IF@SQRT");
  EXPECT_EQ(Hex(Bits(sqrtf(2.0f))), Hex(0x3FB504F3u));
  float r = 1;
  const Outcome o = Observe([&] { r = sqrtf(-1.0f); });
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(o.message, "Domain error in sqrt\n");
  EXPECT_EQ(o.error, EDOM);
}

TEST_P(SquareRoot, ThroughTheExtendedFormat) {
  auto sqrtd = lib().Fn<double(double)>("__sqrtd");
  EXPECT_EQ(Hex(Bits(sqrtd(2.0))), Hex(0x3FF6A09E667F3BCD));  // the 64-bit root one unit high, rounded
  EXPECT_EQ(sqrtd(4.0), 2.0);
  EXPECT_EQ(Hex(Bits(sqrtd(Double(0x0000000000000001)))), Hex(0x1E60000000000000));  // 2^-537
}

TEST_P(SquareRoot, MagnitudeScalesOnlyOutsideTheNormalRange) {
  const struct {
    const char *name;
    uint64_t x, y, expected;
    int error = 0;
  } cases[] = {
      {"hypot", 0x4008000000000000, 0x4010000000000000, 0x4014000000000000},  // 3, 4 -> exactly 5
      {"hypot", 0xC010000000000000, 0x4008000000000000, 0x4014000000000000},  // -4, 3
      {"hypot", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"hypot", 0x6974E718D7D7625A, 0x6974E718D7D7625A, 0x697D8F9811335B57},  // 1e200, 1e200: 1.414e200
      {"hypot", 0x7FE1CCF385EBC8A0, 0x7FE1CCF385EBC8A0, 0x7FE92C80954C51F5},  // 1e308, 1e308
      {"hypot", 0x16687E92154EF7AC, 0x16687E92154EF7AC, 0x167151F68876F410},  // 1e-200, 1e-200
      {"hypot", 0x00000000000017B8, 0x0000000000001FA0, 0x0000000000002788},  // 3e-320, 4e-320
      {"hypot", 0x0000000000000001, 0x0000000000000000, 0x0000000000000001},
      {"hypot", 0x7FF0000000000000, 0x7FF0000000000000, 0x7FF0000000000000},  // infinite: direct
      {"hypot", 0xFFF0000000000000, 0x3FF0000000000000, 0x7FF0000000000000},
      // Beyond the double range even scaled: +infinity with ERANGE, no handler.
      {"hypot", 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, ERANGE},  // DBL_MAX, DBL_MAX
      {"hypot", 0xFFEFFFFFFFFFFFFF, 0x7FE0000000000000, 0x7FF0000000000000, ERANGE},  // -DBL_MAX, 2^1023
      {"hypot", 0x7FEFFFFFFFFFFFFF, 0x3FF0000000000000, 0x7FEFFFFFFFFFFFFF},          // DBL_MAX, 1
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.x) + ", " + Hex(c.y));
    double h = 0, m = 0;
    const Outcome o = Observe([&] {
      h = lib().Fn<double(double, double)>("hypot")(Double(c.x), Double(c.y));
      m = lib().Fn<double(ComplexDouble)>("cabs")(ComplexDouble{Double(c.x), Double(c.y)});
    });
    EXPECT_EQ(Hex(Bits(h)), Hex(c.expected));
    EXPECT_EQ(Hex(Bits(m)), Hex(c.expected));
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.error, c.error);
  }
}

NUMERICS_INSTANTIATE_PATHS(SquareRoot);

}  // namespace
}  // namespace numerics_test
