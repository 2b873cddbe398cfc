// The integer square root of an 80-bit value on bit patterns: its special operands, the rounding up of
// the last bit, and the top-word case 0xFFFFFFFF (e odd, significand from 0xFFFFFFFF00000000). Exact
// roots and the correctly rounded values quoted below were computed with integer square roots.
#include "numerics_test.h"

namespace numerics_test {
namespace {

class IntegerSqrt : public BuildTest {};

TEST_P(IntegerSqrt, BitPatterns) {
  const struct {
    uint16_t se;
    uint64_t sig;
    uint16_t root_se;
    uint64_t root_sig;
  } cases[] = {
      // 2: one unit above the correctly rounded 0xB504F333F9DE6484.
      {0x4000, 0x8000000000000000, 0x3FFF, 0xB504F333F9DE6485},
      {0x4001, 0x8000000000000000, 0x4000, 0x8000000000000000},  // 4 -> exactly 2
      {0x3FFF, 0xC000000000000000, 0x3FFF, 0x9CC470A0490973E8},  // 1.5, correctly rounded
      {0x0001, 0x8000000000000000, 0x2000, 0x8000000000000000},  // the smallest normal
      {0x7FFE, 0xFFFFFFFFFFFFFFFF, 0x5FFE, 0xFFFFFFFFFFFFFFFF},  // the largest finite
      // Top word of N 0xFFFFFFFF: middle word too gives all ones; otherwise g = 0xFFFFFFFF and Q = 2^64 + ...
      {0x4000, 0xFFFFFFFFFFFFFFFF, 0x3FFF, 0xFFFFFFFFFFFFFFFF},
      {0x4000, 0xFFFFFFFF00000000, 0x3FFF, 0xFFFFFFFF80000000},
      {0x4000, 0xFFFFFFFF80000000, 0x3FFF, 0xFFFFFFFFC0000000},
      {0x4000, 0xFFFFFFFFFFFFFFFE, 0x3FFF, 0xFFFFFFFFFFFFFFFF},
      {0x0000, 0x0000000000000001, 0x1FE0, 0xB504F333F9DE6485},  // an 80-bit denormal, normalised first
      // Zeros stay; +infinity and a positive NaN with lo zero stay.
      {0x0000, 0x0000000000000000, 0x0000, 0x0000000000000000},
      {0x8000, 0x0000000000000000, 0x8000, 0x0000000000000000},
      {0x7FFF, 0x8000000000000000, 0x7FFF, 0x8000000000000000},
      {0x7FFF, 0x8000000100000000, 0x7FFF, 0x8000000100000000},
      // Other infinities and NaNs get bits 63 and 62: -infinity becomes the indefinite NaN.
      {0xFFFF, 0x8000000000000000, 0xFFFF, 0xC000000000000000},
      {0x7FFF, 0x8000000000000001, 0x7FFF, 0xC000000000000001},
      {0x7FFF, 0x4000000000000001, 0x7FFF, 0xC000000000000001},
      // The indefinite NaN: negative values, pseudo-infinity, unnormals (zero or not).
      {0xC001, 0x8000000000000000, 0xFFFF, 0xC000000000000000},  // -4
      {0x7FFF, 0x0000000000000000, 0xFFFF, 0xC000000000000000},
      {0x3FFF, 0x0000000000000000, 0xFFFF, 0xC000000000000000},
      {0x3FFF, 0x4000000000000000, 0xFFFF, 0xC000000000000000},
  };
  auto sqrt80 = lib().Fn<void(ExtendedReal *)>("__sqrt");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.se) + ":" + Hex(c.sig));
    ExtendedReal v = Extended(c.se, c.sig);
    sqrt80(&v);
    EXPECT_EQ(Hex(SignExponent(v)), Hex(c.root_se));
    EXPECT_EQ(Hex(Significand(v)), Hex(c.root_sig));
  }
}

NUMERICS_INSTANTIATE_BUILDS(IntegerSqrt);

}  // namespace
}  // namespace numerics_test
