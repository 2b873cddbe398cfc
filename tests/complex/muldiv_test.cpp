// Complex multiplication and division of the three kinds: bit patterns that fix the operation order and
// the component precision, the quarter-turn, no scaling and no special cases, the C32 kind equal to C16,
// and the quotient and product against long double complex arithmetic.
#include <algorithm>
#include <random>

#include "complex_test.h"

namespace numerics_test {
namespace {

class MulDiv : public BuildTest {};

struct DCase {
  DBits a, b, want;
  const char *what;
};
struct FCase {
  FBits a, b, want;
  const char *what;
};

constexpr uint64_t kInf = 0x7FF0000000000000;

TEST_P(MulDiv, C16MulRoundsEachProductAndSum) {
  const DCase cases[] = {
      {{0x3FF0000000000000, 0x4000000000000000}, {0x4008000000000000, 0x4010000000000000},
       {0xC014000000000000, 0x4024000000000000}, "(1, 2) x (3, 4) = (-5, 10)"},
      // (1 + 2^-27)(1 - 2^-27) = 1 - 2^-54 rounds to 1 before the subtraction: +0, not -2^-54.
      {{0x3FF0000002000000, 0x3FF0000000000000}, {0x3FEFFFFFFC000000, 0x3FF0000000000000},
       {0x0000000000000000, 0x4000000000000000}, "cancelling real part"},
      {{0x3FF199999999999A, 0xC00199999999999A}, {0x400A666666666666, 0x401199999999999A},
       {0x402A9EB851EB8520, 0xC0035C28F5C28F5A}, "(1.1, -2.2) x (3.3, 4.4)"},
      // No recovery of infinities: inf x 0 in the imaginary part stays NaN.
      {{kInf, 0}, {0x3FF0000000000000, 0}, {kInf, kAnyNaN}, "(inf, 0) x (1, 0)"},
      // No scaling: the real part is inf - inf.
      {{0x7E37E43C8800759C, 0x7E37E43C8800759C}, {0x7E37E43C8800759C, 0x7E37E43C8800759C},
       {kAnyNaN, kInf}, "(1e300, 1e300) squared"},
  };
  for (const char *name : {"IF@C16Mul", "IF@C32Mul"}) {
    auto mul = lib().Fn<CDBinary>(name);
    for (const DCase &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.what);
      ExpectBits(Call(mul, ToComplex(c.a), ToComplex(c.b)), c.want);
    }
  }
}

TEST_P(MulDiv, C8MulWorksInFloat) {
  const FCase cases[] = {
      {{0x3F800000, 0x40000000}, {0x40400000, 0x40800000}, {0xC0A00000, 0x41200000}, "(1, 2) x (3, 4)"},
      // (1 + 2^-13)(1 - 2^-13) rounds to 1 in float: +0, where double steps would give -2^-26.
      {{0x3F800400, 0x3F800000}, {0x3F7FF800, 0x3F800000}, {0x00000000, 0x40000000}, "cancelling real part"},
      // Float steps: double steps narrowed at the end would give 0xC01AE147.
      {{0x3F8CCCCD, 0xC00CCCCD}, {0x40533333, 0x408CCCCD}, {0x4154F5C3, 0xC01AE148}, "(1.1, -2.2) x (3.3, 4.4)"},
      {{0x7F800000, 0}, {0x3F800000, 0}, {0x7F800000, kAnyNaNF}, "(inf, 0) x (1, 0)"},
  };
  auto mul = lib().Fn<CFBinary>("IF@C8Mul");
  for (const FCase &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBits(Call(mul, ToComplex(c.a), ToComplex(c.b)), c.want);
  }
}

TEST_P(MulDiv, C16DivIsSmithWithAQuarterTurn) {
  const DCase cases[] = {
      {{0x3FF0000000000000, 0x4000000000000000}, {0x4008000000000000, 0x4010000000000000},
       {0x3FDC28F5C28F5C29, 0x3FB47AE147AE147A}, "(1, 2) / (3, 4)"},
      {{0x3FF0000000000000, 0}, {0x4010000000000000, 0x4008000000000000},
       {0x3FC47AE147AE147B, 0xBFBEB851EB851EB8}, "(1, 0) / (4, 3): quarter-turn"},
      // The turn negates b.im = -0 into +0; the quotient's parts keep their signs.
      {{0x4000000000000000, 0x4008000000000000}, {0x4014000000000000, 0x8000000000000000},
       {0x3FD999999999999A, 0x3FE3333333333333}, "(2, 3) / (5, -0)"},
      {{0x3FF8000000000000, 0xC002000000000000}, {0x8000000000000000, 0x3FE0000000000000},
       {0xC012000000000000, 0xC008000000000000}, "(1.5, -2.25) / (-0, 0.5)"},
      {{0xC01E000000000000, 0x3F50624DD2F1A9FC}, {0x3FB999999999999A, 0xBFD3333333333333},
       {0xC01E03126E978D51, 0xC0367FBE76C8B439}, "(-7.5, 1e-3) / (0.1, -0.3)"},
      // The ratio keeps intermediate values in range where the textbook formula overflows.
      {{0x7E37E43C8800759C, 0x7E37E43C8800759C}, {0x7E37E43C8800759C, 0x7E37E43C8800759C},
       {0x3FF0000000000000, 0x0000000000000000}, "(1e300, 1e300) / itself"},
      {{0x3FF0000000000000, 0x3FF0000000000000}, {0x7E37E43C8800759C, 0x01A56E1FC2F8F359},
       {0x01A56E1FC2F8F359, 0x01A56E1FC2F8F359}, "(1, 1) / (1e300, 1e-300)"},
      // No zero-divisor test: 0/0 in the first step.
      {{0x3FF0000000000000, 0x3FF0000000000000}, {0, 0}, {kAnyNaN, kAnyNaN}, "(1, 1) / (0, 0)"},
  };
  for (const char *name : {"IF@C16Div", "IF@C32Div"}) {
    auto div = lib().Fn<CDBinary>(name);
    for (const DCase &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.what);
      ExpectBits(Call(div, ToComplex(c.a), ToComplex(c.b)), c.want);
    }
  }
}

TEST_P(MulDiv, C8DivWorksInFloat) {
  const FCase cases[] = {
      {{0x3F800000, 0x40000000}, {0x40400000, 0x40800000}, {0x3EE147AE, 0x3DA3D70A}, "(1, 2) / (3, 4)"},
      {{0x3F800000, 0}, {0x40800000, 0x40400000}, {0x3E23D70A, 0xBDF5C28F}, "(1, 0) / (4, 3): quarter-turn"},
      // Float steps; double steps narrowed at the end differ by one unit in each part.
      {{0x410DDFC8, 0x403EAFFB}, {0x410049C5, 0xC0F78C56}, {0x3EC62DEA, 0x3F3EBB88}, "turned, float rounding"},
      {{0xC0BCF0ED, 0x410D1CC1}, {0x4074058D, 0x41154CF3}, {0x3F169F93, 0x3F5F87EE}, "unturned, float rounding"},
      {{0x3F800000, 0x3F800000}, {0, 0}, {kAnyNaNF, kAnyNaNF}, "(1, 1) / (0, 0)"},
  };
  auto div = lib().Fn<CFBinary>("IF@C8Div");
  for (const FCase &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBits(Call(div, ToComplex(c.a), ToComplex(c.b)), c.want);
  }
}

// Random parts with exponents spread over +-2^60, signs mixed.
double RandomPart(std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  const double m = mantissa(rng);
  return std::ldexp(rng() & 1 ? -m : m, exponent(rng));
}

// Normwise relative error of a double complex result against a long double reference.
double NormwiseError(CD got, LongComplex want) {
  const long double wr = __real__ want, wi = __imag__ want;
  const long double dr = got.re - wr, di = got.im - wi;
  return static_cast<double>(sqrtl((dr * dr + di * di) / (wr * wr + wi * wi)));
}

TEST_P(MulDiv, ProductAndQuotientAgreeWithLongDouble) {
  auto mul = lib().Fn<CDBinary>("IF@C16Mul");
  auto div = lib().Fn<CDBinary>("IF@C16Div");
  std::mt19937_64 rng(8);
  double worst_mul = 0, worst_div = 0;
  for (int i = 0; i < 20000; ++i) {
    const CD a{RandomPart(rng), RandomPart(rng)}, b{RandomPart(rng), RandomPart(rng)};
    const LongComplex la = Long(a), lb = Long(b);
    worst_mul = std::max(worst_mul, NormwiseError(Call(mul, a, b), la * lb));
    worst_div = std::max(worst_div, NormwiseError(Call(div, a, b), la / lb));
  }
  // A few units of 2^-53: the product's bound is sqrt(5) units, Smith's quotient's a small multiple.
  EXPECT_LT(worst_mul, 3 * 0x1p-53);
  EXPECT_LT(worst_div, 4 * 0x1p-53);
}

TEST_P(MulDiv, C32IsC16BitForBit) {
  const struct {
    const char *c16, *c32;
  } pairs[] = {{"IF@C16Mul", "IF@C32Mul"}, {"IF@C16Div", "IF@C32Div"}};
  std::mt19937_64 rng(32);
  for (const auto &p : pairs) {
    auto f16 = lib().Fn<CDBinary>(p.c16), f32 = lib().Fn<CDBinary>(p.c32);
    for (int i = 0; i < 2000; ++i) {
      // Any bit patterns, NaNs and infinities included.
      const CD a{Double(rng()), Double(rng())}, b{Double(rng()), Double(rng())};
      const CD r16 = Call(f16, a, b), r32 = Call(f32, a, b);
      ASSERT_EQ(Bits(r16.re), Bits(r32.re)) << p.c32 << " " << Show(a) << " " << Show(b);
      ASSERT_EQ(Bits(r16.im), Bits(r32.im)) << p.c32 << " " << Show(a) << " " << Show(b);
    }
  }
}

NUMERICS_INSTANTIATE_BUILDS(MulDiv);

}  // namespace
}  // namespace numerics_test
