// Complex powers: a^b as its formula over the exported real workers on both paths (float steps for C8),
// the logarithm of a modulus whose squares leave the range, accuracy against long double; integer powers
// by repeated squaring in the component precision (bit patterns), the reciprocal for negative exponents
// and n = -2^31; the zero-base reports (message line only, whatever the handler, errno untouched); and
// the C32 kind equal to C16.
#include <algorithm>
#include <climits>
#include <complex>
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

class ComplexPower : public PathTest {
 protected:
  // Installs a handler that would accept every report, for tests of the complex reporters only.
  void AcceptReports() const { lib().Fn<void(MathHandler)>("_set_matherr")(&Accepting); }
  ~ComplexPower() override { lib().Fn<void(MathHandler)>("_set_matherr")(nullptr); }

  double Worker(const char *name, double x) const { return lib().Fn<double(double)>(name)(x); }
  double Atan2(double y, double x) const { return lib().Fn<double(double, double)>("IF@DATAN2")(y, x); }

  // a^b over the exported workers in the order log, atan2, exp, cos, sin; the sum of squares in range.
  CD Formula(CD a, CD b) const {
    const double l = Worker("IF@DLOG", a.re * a.re + a.im * a.im) * 0.5;
    const double t0 = Atan2(a.im, a.re);
    const double m = Worker("IF@DEXP", l * b.re - t0 * b.im);
    const double t = l * b.im + t0 * b.re;
    const double c = Worker("IF@DCOS", t), s = Worker("IF@DSIN", t);
    return CD{m * c, m * s};
  }
  // The same in float between the workers: their arguments widened, their results narrowed at once.
  CF Formula(CF a, CF b) const {
    const float l = static_cast<float>(Worker("IF@DLOG", a.re * a.re + a.im * a.im)) * 0.5f;
    const float t0 = static_cast<float>(Atan2(a.im, a.re));
    const float m = static_cast<float>(Worker("IF@DEXP", l * b.re - t0 * b.im));
    const float t = l * b.im + t0 * b.re;
    const double c = Worker("IF@DCOS", t), s = Worker("IF@DSIN", t);
    return CF{static_cast<float>(m * c), static_cast<float>(m * s)};
  }
};

struct ZeroBaseCase {
  DBits b;
  const char *message;
};

TEST_P(ComplexPower, ZeroBaseToAPositiveRealPowerIsZeroElseReported) {
  const ZeroBaseCase cases[] = {
      {{0x4000000000000000, 0}, ""},                  // (2, 0)
      {{0x3E45798EE2308C3A, 0x0000000000000001}, ""},  // (1e-8, 4.9e-324): b.im's upper half is zero
      {{0, 0}, kPowDomainLine},                        // 0^0
      {{0xBFF0000000000000, 0}, kPowDomainLine},       // (-1, 0)
      {{0x3FF0000000000000, 0x3FF0000000000000}, kPowDomainLine},  // (1, 1)
      {{0x4000000000000000, 0x8000000000000000}, kPowDomainLine},  // (2, -0)
      {{0x00000000FFFFFFFF, 0}, kPowDomainLine},       // b.re positive but its upper half zero
  };
  const DBits bases[] = {{0, 0}, {0x0000000000000001, 0x00000000FFFFFFFF}};  // upper halves zero
  AcceptReports();
  for (const char *name : {"IF@C16Pow", "IF@C32Pow"}) {
    auto pow = lib().Fn<CDBinary>(name);
    for (const DBits &a : bases) {
      for (const ZeroBaseCase &c : cases) {
        SCOPED_TRACE(std::string(name) + " " + Show(ToComplex(a)) + "^" + Show(ToComplex(c.b)));
        CD r;
        const Outcome o = Observe([&] { r = Call(pow, ToComplex(a), ToComplex(c.b)); });
        ExpectBits(r, DBits{0, 0});
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.error, 0);
      }
    }
  }
}

TEST_P(ComplexPower, C8ZeroBaseTestsTheEncodings) {
  const struct {
    FBits a, b;
    FBits want;
    const char *message;
  } cases[] = {
      {{0, 0}, {0x40000000, 0}, {0, 0}, ""},
      {{0, 0}, {0x00000001, 0}, {0, 0}, ""},  // b.re the smallest denormal: positive
      {{0, 0}, {0, 0}, {0, 0}, kPowDomainLine},
      {{0, 0}, {0xBF800000, 0}, {0, 0}, kPowDomainLine},
      {{0, 0}, {0x3F800000, 0x3F800000}, {0, 0}, kPowDomainLine},
      {{0, 0}, {0x40000000, 0x80000000}, {0, 0}, kPowDomainLine},  // b.im = -0
      {{0, 0}, {0x80000000, 0}, {0, 0}, kPowDomainLine},           // b.re = -0
  };
  AcceptReports();
  auto pow = lib().Fn<CFBinary>("IF@C8Pow");
  for (const auto &c : cases) {
    SCOPED_TRACE(Show(ToComplex(c.a)) + "^" + Show(ToComplex(c.b)));
    CF r;
    const Outcome o = Observe([&] { r = Call(pow, ToComplex(c.a), ToComplex(c.b)); });
    ExpectBits(r, c.want);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.error, 0);
  }
}

const DBits kBases[] = {
    {0, 0x3FF0000000000000},                   // i
    {0xBFF0000000000000, 0},                   // -1
    {0x4000000000000000, 0},                   // 2
    {0x3FE0000000000000, 0xBFF8000000000000},  // (0.5, -1.5)
    {0xC0091EB851EB851F, 0x3FB999999999999A},  // (-3.14, 0.1)
    {0x8000000000000000, 0x3FF0000000000000},  // (-0, 1): not a zero base
    {0x0000000000000001, 0x3FF0000000000000},  // (4.9e-324, 1)
};
const DBits kExponents[] = {
    {0, 0x3FF0000000000000},                   // i
    {0x3FE0000000000000, 0},                   // 0.5
    {0x4000000000000000, 0xC008000000000000},  // (2, -3)
    {0x409F400000000000, 0},                   // 2000: exp overflows for |a| > 1
    {0x4202A05F20000000, 0},                   // 1e10: loss of significance in cos and sin on the soft path
};

TEST_P(ComplexPower, C16PowIsItsFormulaOverTheWorkers) {
  auto pow = lib().Fn<CDBinary>("IF@C16Pow");
  for (const DBits &a : kBases) {
    for (const DBits &b : kExponents) {
      SCOPED_TRACE(Show(ToComplex(a)) + "^" + Show(ToComplex(b)));
      CD want, got;
      const Outcome expected = Observe([&] { want = Formula(ToComplex(a), ToComplex(b)); });
      const Outcome o = Observe([&] { got = Call(pow, ToComplex(a), ToComplex(b)); });
      ExpectBits(got, DBits{Bits(want.re), Bits(want.im)});
      EXPECT_EQ(o.message, expected.message);
      EXPECT_EQ(o.error, expected.error);
    }
  }
}

TEST_P(ComplexPower, C8PowIsItsFloatFormulaOverTheWorkers) {
  auto pow = lib().Fn<CFBinary>("IF@C8Pow");
  for (const DBits &ad : kBases) {
    for (const DBits &bd : kExponents) {
      const CF a{static_cast<float>(Double(ad.re)), static_cast<float>(Double(ad.im))};
      const CF b{static_cast<float>(Double(bd.re)), static_cast<float>(Double(bd.im))};
      SCOPED_TRACE(Show(a) + "^" + Show(b));
      CF want, got;
      const Outcome expected = Observe([&] { want = Formula(a, b); });
      const Outcome o = Observe([&] { got = Call(pow, a, b); });
      ExpectBits(got, FBits{Bits(want.re), Bits(want.im)});
      EXPECT_EQ(o.message, expected.message);
      EXPECT_EQ(o.error, expected.error);
    }
  }
}

TEST_P(ComplexPower, KnownValues) {
  auto pow = lib().Fn<CDBinary>("IF@C16Pow");
  // i^i = e^(-pi/2), exactly real.
  const CD ii = Call(pow, CD{0, 1}, CD{0, 1});
  EXPECT_NEAR(ii.re, 0.20787957635076193, 1e-16);
  EXPECT_EQ(Bits(ii.im), 0u);
  // (-1)^0.5 = (cos pi/2, sin pi/2).
  const CD root = Call(pow, CD{-1, 0}, CD{0.5, 0});
  EXPECT_NEAR(root.re, 6.123233995736766e-17, 1e-16);  // 0 on the software path
  EXPECT_EQ(root.im, 1.0);
}

// A base whose sum of squares overflows or underflows: the scaled modulus instead, no report.
TEST_P(ComplexPower, BasesWhoseSquaresLeaveTheRange) {
  auto pow16 = lib().Fn<CDBinary>("IF@C16Pow");
  auto pow8 = lib().Fn<CFBinary>("IF@C8Pow");
  const struct {
    double re, im, exponent;
  } cases[] = {{1e200, 0, 1}, {-1e200, 0, 0.5}, {1e200, 1e200, -0.5}, {1e-200, 0, 1}, {0, 1e-200, 1},
               {0, -1e200, 0.5}, {3e-160, 4e-160, 0.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.re) + "^" + std::to_string(c.exponent));
    CD r;
    const Outcome o = Observe([&] { r = Call(pow16, CD{c.re, c.im}, CD{c.exponent, 0}); });
    EXPECT_EQ(o.message, "");
    const std::complex<long double> want = std::pow(std::complex<long double>(c.re, c.im), c.exponent);
    EXPECT_NEAR(r.re, static_cast<double>(want.real()), std::abs(want) * 1e-12);
    EXPECT_NEAR(r.im, static_cast<double>(want.imag()), std::abs(want) * 1e-12);
  }
  const struct {
    float re, im, exponent;
  } float_cases[] = {{1e30f, 0, 1}, {-1e30f, 1e30f, 0.5f}, {1e-30f, 0, 1}, {0, 1e-30f, 1}, {0, -1e30f, 0.5f},
                     {3e-25f, -4e-25f, 0.5f}};
  for (const auto &c : float_cases) {
    SCOPED_TRACE(std::to_string(c.re) + "^" + std::to_string(c.exponent));
    CF r;
    const Outcome o = Observe([&] { r = Call(pow8, CF{c.re, c.im}, CF{c.exponent, 0}); });
    EXPECT_EQ(o.message, "");
    const std::complex<double> want = std::pow(std::complex<double>(c.re, c.im), double(c.exponent));
    EXPECT_NEAR(r.re, want.real(), std::abs(want) * 1e-6);
    EXPECT_NEAR(r.im, want.imag(), std::abs(want) * 1e-6);
  }
}

// A base whose modulus is above the largest double, both parts finite: the logarithm of its modulus stays
// finite, so z^0 is (1, 0) and z^0.5 a finite root, with no report, through IF@C16Pow and IF@C32Pow.
TEST_P(ComplexPower, BasesWhoseModulusIsAboveTheLargestDouble) {
  const struct {
    DBits a, b;
    DBits x87, soft;
  } cases[] = {
      {{0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF}, {0, 0}, {0x3FF0000000000000, 0}, {0x3FF0000000000000, 0}},
      {{0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF}, {0x3FE0000000000000, 0},  // ^0.5: 1.5945e154 e^(i pi/8)
       {0x5FF19435CAFFA97A, 0x5FDD203138F6C756}, {0x5FF19435CAFFA9F8, 0x5FDD203138F6C828}},
  };
  for (const char *name : {"IF@C16Pow", "IF@C32Pow"}) {
    auto pow = lib().Fn<CDBinary>(name);
    for (const auto &c : cases) {
      const CD a = ToComplex(c.a), b = ToComplex(c.b);
      SCOPED_TRACE(std::string(name) + " " + Show(a) + "^" + Show(b));
      CD r;
      const Outcome o = Observe([&] { r = Call(pow, a, b); });
      EXPECT_EQ(o.message, "");
      EXPECT_EQ(o.error, 0);
      ExpectBits(r, path() == Path::X87 ? c.x87 : c.soft);
      const std::complex<long double> want =
          std::exp(std::complex<long double>(b.re, b.im) * std::log(std::complex<long double>(a.re, a.im)));
      EXPECT_LE(std::abs(std::complex<long double>(r.re, r.im) - want) / std::abs(want), 1e-13L);
    }
  }
}

TEST_P(ComplexPower, AgreesWithLongDouble) {
  auto pow16 = lib().Fn<CDBinary>("IF@C16Pow");
  auto pow8 = lib().Fn<CFBinary>("IF@C8Pow");
  std::mt19937_64 rng(53);
  std::uniform_real_distribution<double> part(-4, 4);
  double worst16 = 0, worst8 = 0;
  for (int i = 0; i < 4000; ++i) {
    const CD a{part(rng), part(rng)}, b{part(rng), part(rng)};
    const std::complex<long double> want = std::pow(std::complex<long double>(a.re, a.im),
                                                    std::complex<long double>(b.re, b.im));
    const long double scale = std::abs(want);
    const CD r = Call(pow16, a, b);
    worst16 = std::max(worst16, static_cast<double>(std::abs(std::complex<long double>(r.re, r.im) - want) / scale));
    const CF af{static_cast<float>(a.re), static_cast<float>(a.im)}, bf{static_cast<float>(b.re), static_cast<float>(b.im)};
    const std::complex<long double> wantf = std::pow(std::complex<long double>(af.re, af.im),
                                                     std::complex<long double>(bf.re, bf.im));
    const CF rf = Call(pow8, af, bf);
    worst8 = std::max(worst8, static_cast<double>(std::abs(std::complex<long double>(rf.re, rf.im) - wantf) /
                                                  std::abs(wantf)));
  }
  // The error of the exponent b log a (up to about 20 here) is amplified into the result.
  EXPECT_LT(worst16, path() == Path::X87 ? 0x1p-46 : 0x1p-38);
  EXPECT_LT(worst8, 0x1p-16);
}

TEST_P(ComplexPower, C32PowIsC16PowBitForBit) {
  auto f16 = lib().Fn<CDBinary>("IF@C16Pow"), f32 = lib().Fn<CDBinary>("IF@C32Pow");
  std::mt19937_64 rng(32);
  std::uniform_real_distribution<double> part(-8, 8);
  for (int i = 0; i < 2000; ++i) {
    const CD a{part(rng), part(rng)}, b{part(rng), part(rng)};
    const CD r16 = Call(f16, a, b), r32 = Call(f32, a, b);
    ASSERT_EQ(Bits(r16.re), Bits(r32.re)) << Show(a) << "^" << Show(b);
    ASSERT_EQ(Bits(r16.im), Bits(r32.im)) << Show(a) << "^" << Show(b);
  }
}

NUMERICS_INSTANTIATE_PATHS(ComplexPower);

}  // namespace
}  // namespace numerics_test
