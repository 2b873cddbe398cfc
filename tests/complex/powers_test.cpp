// Complex powers: integer powers by repeated squaring in the component precision (bit patterns), the
// reciprocal for negative exponents and n = -2^31, the zero-base reports (message line only, whatever the
// handler, errno untouched), and the C32 kind equal to C16.
#include <algorithm>
#include <climits>
#include <random>

#include "complex_test.h"

namespace numerics_test {
namespace {

int Accepting(MathExceptionRecord *r) {
  r->retval = 42.0;
  return 1;
}

constexpr const char *kPowDomainLine = "Domain error in pow\n";

class IntegerPower : public BuildTest {
 protected:
  // A handler that would accept every report: the complex reporters must not consult it.
  IntegerPower() { lib().Fn<void(MathHandler)>("_set_matherr")(&Accepting); }
  ~IntegerPower() override { lib().Fn<void(MathHandler)>("_set_matherr")(nullptr); }
};

struct DCase {
  DBits a;
  int n;
  DBits want;
  const char *message;
};
struct FCase {
  FBits a;
  int n;
  FBits want;
  const char *message;
};

TEST_P(IntegerPower, C16PowI) {
  const DCase cases[] = {
      {{0, 0x3FF0000000000000}, 2, {0xBFF0000000000000, 0}, ""},                                  // i^2 = -1
      {{0x3FF0000000000000, 0x3FF0000000000000}, -1, {0x3FE0000000000000, 0xBFE0000000000000}, ""},  // (1+i)^-1
      {{0x4000000000000000, 0}, 0, {0x3FF0000000000000, 0}, ""},
      {{0x4000000000000000, 0}, 10, {0x4090000000000000, 0}, ""},
      {{0x3FE3333333333333, 0x3FE999999999999A}, 7, {0x3FEF4FA128035449, 0x3FCA6AE5512810D2}, ""},
      {{0xBFF8000000000000, 0x4004000000000000}, 13, {0xC126AEC5B4000000, 0x4128BA94AC000000}, ""},
      {{0x3FF199999999999A, 0xBFD3333333333333}, -5, {0x3FBF85378B4492E2, 0x3FE02202C316CC35}, ""},
      {{0x3FD3333333333333, 0x3FD999999999999A}, -9, {0xC06E36F1479A3749, 0xC07C359A04924FBC}, ""},
      // n = -2^31: the reciprocal raised to 2^31, not (1, 0).
      {{0x3FF000001AD7F29B, 0}, INT_MIN, {0x2C922BEE9A314E11, 0}, ""},
      {{0x4000000000000000, 0}, INT_MIN, {0, 0}, ""},
      // Zero base: n > 0 gives (0, 0) quietly, n <= 0 is reported.
      {{0, 0}, 3, {0, 0}, ""},
      {{0, 0}, 0, {0, 0}, kPowDomainLine},
      {{0, 0}, -1, {0, 0}, kPowDomainLine},
      {{0, 0}, INT_MIN, {0, 0}, kPowDomainLine},
      {{0x0000000000000001, 0x00000000FFFFFFFF}, -2, {0, 0}, kPowDomainLine},  // upper halves zero
      // -0 is not zero: (-0, 0)^0 is (1, 0); its reciprocal is NaN.
      {{0x8000000000000000, 0}, 0, {0x3FF0000000000000, 0}, ""},
      {{0x8000000000000000, 0}, -1, {kAnyNaN, kAnyNaN}, ""},
  };
  auto powi = lib().Fn<CDPowI>("IF@C16PowI");
  for (const DCase &c : cases) {
    SCOPED_TRACE(Show(ToComplex(c.a)) + "^" + std::to_string(c.n));
    CD r;
    const Outcome o = Observe([&] { r = Call(powi, ToComplex(c.a), c.n); });
    ExpectBits(r, c.want);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.error, 0);
  }
}

TEST_P(IntegerPower, C8PowIWorksInFloat) {
  const FCase cases[] = {
      {{0, 0x3F800000}, 2, {0xBF800000, 0}, ""},
      {{0x3F800000, 0x3F800000}, -1, {0x3F000000, 0xBF000000}, ""},
      {{0x40000000, 0}, 0, {0x3F800000, 0}, ""},
      {{0x40000000, 0}, 10, {0x44800000, 0}, ""},
      {{0x3F19999A, 0x3F4CCCCD}, 7, {0x3F7A7D0C, 0x3E535734}, ""},
      {{0xBFC00000, 0x40200000}, 13, {0xC935762E, 0x4945D4A6}, ""},
      {{0x3F8CCCCD, 0xBE99999A}, -5, {0x3DFC29B1, 0x3F011014}, ""},
      {{0x3E99999A, 0x3ECCCCCD}, -9, {0xC371B790, 0xC3E1ACD2}, ""},
      {{0x3F800001, 0}, INT_MIN, {0, 0}, ""},  // (1 - 2^-23)^(2^31) underflows
      {{0, 0}, 3, {0, 0}, ""},
      {{0, 0}, 0, {0, 0}, kPowDomainLine},
      {{0, 0}, -7, {0, 0}, kPowDomainLine},
      // Only all-zero encodings are zero: the smallest denormal and -0 are not.
      {{0x00000001, 0}, 0, {0x3F800000, 0}, ""},
      {{0, 0x80000000}, 0, {0x3F800000, 0}, ""},
  };
  auto powi = lib().Fn<CFPowI>("IF@C8PowI");
  for (const FCase &c : cases) {
    SCOPED_TRACE(Show(ToComplex(c.a)) + "^" + std::to_string(c.n));
    CF r;
    const Outcome o = Observe([&] { r = Call(powi, ToComplex(c.a), c.n); });
    ExpectBits(r, c.want);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.error, 0);
  }
}

// The binary powers a^(2^j) and products of long double arithmetic give a close reference.
LongComplex LongPower(LongComplex a, int n) {
  LongComplex r = 1.0L;
  if (n < 0) {
    a = 1.0L / a;
    n = -n;
  }
  for (; n > 0; n >>= 1, a *= a)
    if (n & 1) r *= a;
  return r;
}

TEST_P(IntegerPower, C16PowIAgreesWithLongDouble) {
  auto powi = lib().Fn<CDPowI>("IF@C16PowI");
  std::mt19937_64 rng(16);
  std::uniform_real_distribution<double> part(-1.5, 1.5);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 5000; ++i) {
    const CD a{part(rng), part(rng)};
    const int n = exponent(rng);
    const CD got = Call(powi, a, n);
    const LongComplex want = LongPower(Long(a), n);
    const long double wr = __real__ want, wi = __imag__ want, dr = got.re - wr, di = got.im - wi;
    const double error = static_cast<double>(sqrtl((dr * dr + di * di) / (wr * wr + wi * wi)));
    // A relative error of the base (the reciprocal's rounding) grows n-fold in a^n; each of the at most
    // 11 products and squarings adds a few units of 2^-53.
    ASSERT_LT(error, (4 * std::abs(n) + 32) * 0x1p-53) << Show(a) << "^" << n;
  }
}

TEST_P(IntegerPower, C32PowIIsC16PowIBitForBit) {
  auto f16 = lib().Fn<CDPowI>("IF@C16PowI"), f32 = lib().Fn<CDPowI>("IF@C32PowI");
  std::mt19937_64 rng(32);
  for (int i = 0; i < 2000; ++i) {
    const CD a{Double(rng()), Double(rng())};
    const int n = static_cast<int>(rng());
    const CD r16 = Call(f16, a, n), r32 = Call(f32, a, n);
    ASSERT_EQ(Bits(r16.re), Bits(r32.re)) << Show(a) << "^" << n;
    ASSERT_EQ(Bits(r16.im), Bits(r32.im)) << Show(a) << "^" << n;
  }
}

NUMERICS_INSTANTIATE_BUILDS(IntegerPower);

}  // namespace
}  // namespace numerics_test
