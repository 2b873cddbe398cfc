// The integer square root of an 80-bit value on bit patterns: its special operands, the rounding up of
// the last bit, and the top-word case 0xFFFFFFFF (e odd, significand from 0xFFFFFFFF00000000). Exact
// roots and the correctly rounded values quoted below were computed with integer square roots.
#include <vector>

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

// The integer square root against its steps carried out here in 64-bit pieces: the 96-bit N from the
// significand (shifted by 32 or 31 places by the exponent's parity), the guess from N's top word, the
// truncated Newton steps while g - 1 > T / g, the extended quotient, and X = g * 2^32 + Q halved with
// the bit shifted out added back; the top-word case 0xFFFFFFFF included. Over random significands and
// those that reach the special top word, both parities.
TEST_P(IntegerSqrt, EachRootIsItsSteps) {
  auto root = [](uint64_t s, bool odd) -> uint64_t {
    const uint32_t top = static_cast<uint32_t>(odd ? s >> 32 : s >> 33);
    const uint32_t middle = static_cast<uint32_t>(odd ? s : s >> 1);
    const uint32_t low = odd ? 0 : static_cast<uint32_t>(s & 1) << 31;
    const uint64_t t = static_cast<uint64_t>(top) << 32 | middle;
    uint64_t g, q;
    bool q_carry = false;  // Q's bit 64
    if (top == 0xFFFFFFFF) {
      if (middle == 0xFFFFFFFF) return ~0ull;
      g = 0xFFFFFFFF;
      q = (static_cast<uint64_t>(middle) << 32 | low) / g;
      q_carry = true;
    } else {
      g = 0x80000000u + (top >> 1);
      uint64_t r;
      for (;;) {
        q = t / g;
        r = t % g;
        if (g - 1 <= q) break;
        g = (g + q) >> 1;
      }
      q = (q << 32) + ((r << 32) + low) / g;
    }
    // X = g * 2^32 + Q, a 65-bit sum; R = X / 2, rounded up when X is odd.
    const uint64_t sum = (g << 32) + q;
    const bool carry = q_carry || sum < q;
    return ((carry ? 1ull : 0ull) << 63 | sum >> 1) + (sum & 1);
  };
  auto sqrt80 = lib().Fn<void(ExtendedReal *)>("__sqrt");
  std::vector<uint64_t> significands;
  for (uint64_t s = 0x8000000000000000; significands.size() < 20000; s += 0x000698FF6E5EB59Bull)
    significands.push_back(s | 1ull << 63);
  for (uint64_t low : {0ull, 1ull, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFEull, 0x123456789ull})
    for (uint64_t s : {0xFFFFFFFF00000000ull, 0xFFFFFFFE00000000ull, 0xFFFFFFFC00000000ull,
                       0x8000000000000000ull})
      significands.push_back(s | low);
  for (uint64_t s : significands)
    for (uint16_t se : {0x3FFF, 0x4000, 0x0001, 0x7FFE}) {
      SCOPED_TRACE(Hex(se) + ":" + Hex(s));
      const int e = se - 0x3FFF;
      ExtendedReal v = Extended(se, s);
      sqrt80(&v);
      EXPECT_EQ(Hex(Significand(v)), Hex(root(s, (e & 1) != 0)));
      EXPECT_EQ(Hex(SignExponent(v)), Hex(static_cast<uint16_t>((e >> 1) + 0x3FFF)));
    }
}

NUMERICS_INSTANTIATE_BUILDS(IntegerSqrt);

}  // namespace
}  // namespace numerics_test
