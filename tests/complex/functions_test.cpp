// The modulus and the double complex functions on both paths of the real workers and both builds:
// exact cases and signs of zero as bit patterns, each result equal bit for bit to its formula over the
// exported real workers (which fixes the workers, the operation order and the order of their reports),
// the logarithm of a modulus whose sum of squares leaves the double range, and accuracy against long
// double identities.
#include <algorithm>
#include <random>

#include "complex_test.h"

namespace numerics_test {
namespace {

class ComplexFunctions : public PathTest {
 protected:
  // The software sine and cosine lose digits for negative arguments in odd octants (about 5e-13
  // absolute, more relative to a small result); the x87 path is accurate to a few units.
  double Tolerance() const { return path() == Path::X87 ? 0x1p-48 : 0x1p-35; }

  double Worker(const char *name, double x) const { return lib().Fn<double(double)>(name)(x); }
  double Atan2(double y, double x) const { return lib().Fn<double(double, double)>("IF@DATAN2")(y, x); }
  double Abs(CD z) const { return lib().Fn<double(CD)>("IF@CDABS")(z); }
  CD Complex(const char *name, CD z) const { return Call(lib().Fn<CDUnary>(name), z); }

  // The formulas over the exported workers, in the order the functions call them.
  CD Formula(const std::string &name, CD z) const {
    const double x = z.re, y = z.im;
    if (name == "IF@CDEXP") {
      const double m = Worker("IF@DEXP", x), c = Worker("IF@DCOS", y), s = Worker("IF@DSIN", y);
      return CD{m * c, m * s};
    }
    if (name == "IF@CDSIN") {
      const double s = Worker("IF@DSIN", x), ch = Worker("IF@DCOSH", y);
      const double c = Worker("IF@DCOS", x), sh = Worker("IF@DSINH", y);
      return CD{s * ch, c * sh};
    }
    if (name == "IF@CDCOS") {
      const double c = Worker("IF@DCOS", x), ch = Worker("IF@DCOSH", y);
      const double s = Worker("IF@DSIN", x), sh = Worker("IF@DSINH", y);
      return CD{c * ch, (-s) * sh};
    }
    // IF@CDLOG with the sum of squares in range.
    const double l = Worker("IF@DLOG", x * x + y * y) * 0.5;
    return CD{l, Atan2(y, x)};
  }
};

struct ExactCase {
  const char *name;
  DBits z, want;
};

constexpr uint64_t kOne = 0x3FF0000000000000;
constexpr uint64_t kTwo = 0x4000000000000000;
constexpr uint64_t kFour = 0x4010000000000000;
constexpr uint64_t kNegZero = 0x8000000000000000;
constexpr uint64_t kInf = 0x7FF0000000000000;
constexpr uint64_t kNegInf = 0xFFF0000000000000;
constexpr uint64_t kPi = 0x400921FB54442D18;
constexpr uint64_t kHalfPi = 0x3FF921FB54442D18;
constexpr uint64_t kTiny = 0x0000000000000001;  // 4.9e-324: its upper half is zero

TEST_P(ComplexFunctions, ExactValuesAndSignsOfZero) {
  const ExactCase cases[] = {
      {"IF@CDEXP", {0, 0}, {kOne, 0}},
      {"IF@CDEXP", {kNegZero, kNegZero}, {kOne, kNegZero}},
      {"IF@CDLOG", {kOne, 0}, {0, 0}},
      {"IF@CDLOG", {0xBFF0000000000000, 0}, {0, kPi}},
      {"IF@CDLOG", {0, kOne}, {0, kHalfPi}},
      {"IF@CDSIN", {0, 0}, {0, 0}},
      {"IF@CDCOS", {0, 0}, {kOne, kNegZero}},
      // The square root: real part never negative, the cut on the negative real axis.
      {"IF@CDSQRT", {kFour, 0}, {kTwo, 0}},
      {"IF@CDSQRT", {0xC010000000000000, 0}, {0, kTwo}},
      {"IF@CDSQRT", {0xC010000000000000, kNegZero}, {0, 0xC000000000000000}},
      {"IF@CDSQRT", {0, kTwo}, {kOne, kOne}},
      {"IF@CDSQRT", {0, 0xC000000000000000}, {kOne, 0xBFF0000000000000}},
      {"IF@CDSQRT", {0x4008000000000000, kFour}, {kTwo, kOne}},
      {"IF@CDSQRT", {0xC008000000000000, kFour}, {kOne, kTwo}},
      {"IF@CDSQRT", {0xC008000000000000, 0xC010000000000000}, {kOne, 0xC000000000000000}},
      // A part whose upper half is zero counts as zero; -0 does not.
      {"IF@CDSQRT", {0xC010000000000000, kTiny}, {0, kTwo}},
      {"IF@CDSQRT", {kFour, kNegZero}, {kTwo, kNegZero}},
      {"IF@CDSQRT", {0, kNegZero}, {0, kNegZero}},
      {"IF@CDSQRT", {kNegZero, 0}, {0, 0}},
      {"IF@CDSQRT", {0, 0}, {0, 0}},
  };
  for (const ExactCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + Show(ToComplex(c.z)));
    const Outcome o = Observe([&] { ExpectBits(Complex(c.name, ToComplex(c.z)), c.want); });
    EXPECT_EQ(o.message, "");
  }
}

// x counts as zero and y is a NaN with its sign bit set: the root is taken of (-y) x 0.5, a NaN with the
// sign clear, so no domain error is reported (a negation folded into the constant, y x -0.5, would keep
// the sign and report one).
TEST_P(ComplexFunctions, SquareRootNegatesANegativeNaNBeforeScaling) {
  const CD z{Double(0x6A6A6A), Double(0xFFFECBF6F9C5C5C5)};
  CD r;
  const Outcome o = Observe([&] { r = Complex("IF@CDSQRT", z); });
  EXPECT_EQ(o.message, "");
  EXPECT_TRUE(std::isnan(r.re) && !std::signbit(r.re)) << Show(r);
  EXPECT_TRUE(std::isnan(r.im) && std::signbit(r.im)) << Show(r);
}

TEST_P(ComplexFunctions, ModulusScalesByTheLargerPart) {
  const struct {
    DBits z;
    uint64_t want;
  } cases[] = {
      {{0x4008000000000000, kFour}, 0x4014000000000000},  // (3, 4): 5
      {{0xC010000000000000, 0x4008000000000000}, 0x4014000000000000},  // (-4, 3): 5
      {{0, 0}, 0},
      {{kNegZero, kNegZero}, 0},
      {{kTiny, 0}, kTiny},
      // y's upper half is zero and x <= y: the result is x.
      {{0, kTiny}, 0},
      {{kInf, kOne}, kInf},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(Show(ToComplex(c.z)));
    EXPECT_EQ(Hex(Bits(Abs(ToComplex(c.z)))), Hex(c.want));
  }
  // (1e300, 1e300) does not overflow: 1e300 * sqrt(2).
  const double big = Double(0x7E37E43C8800759C);
  EXPECT_NEAR(Abs(CD{big, big}) / 1e300, 1.4142135623730951, 1e-15);
}

const DBits kSample[] = {
    {0x3FF0000000000000, 0},                   // (1, 0)
    {0x3FE0000000000000, 0xBFF8000000000000},  // (0.5, -1.5)
    {0xC00921FB54442D18, 0x400921FB54442D18},  // (-pi, pi)
    {0x4086200000000000, 0x3FF921FB54442D18},  // (708, pi/2)
    {0x408F400000000000, 0x4059000000000000},  // (1000, 100): exp, cosh and sinh overflow
    {0xC08F400000000000, 0x3FB999999999999A},  // (-1000, 0.1): exp underflows
    {0x3E45798EE2308C3A, 0xBE45798EE2308C3A},  // (1e-8, -1e-8)
    {0x40C3880000000000, 0x41A2A05F20000000},  // (1e4, 1.5625e8): partial loss in cos and sin
    {0xC05EDD2F1A9FBE77, 0xBFE0000000000000},  // (-123.456, -0.5)
    {kNegZero, 0x3FF0000000000000},            // (-0, 1)
};

TEST_P(ComplexFunctions, EachIsItsFormulaOverTheWorkers) {
  for (const char *name : {"IF@CDEXP", "IF@CDSIN", "IF@CDCOS", "IF@CDLOG"}) {
    for (const DBits &b : kSample) {
      const CD z = ToComplex(b);
      SCOPED_TRACE(std::string(name) + " " + Show(z));
      CD want;
      const Outcome expected = Observe([&] { want = Formula(name, z); });
      CD got;
      const Outcome o = Observe([&] { got = Complex(name, z); });
      ExpectBits(got, DBits{Bits(want.re), Bits(want.im)});
      EXPECT_EQ(o.message, expected.message);
      EXPECT_EQ(o.error, expected.error);
    }
  }
}

TEST_P(ComplexFunctions, WorkersReportInTheirOrder) {
  const struct {
    const char *name;
    DBits z;
    const char *x87_message, *soft_message;
    int error;
  } cases[] = {
      {"IF@CDEXP", {0x408F400000000000, kOne}, "Overflow range error in exp\n", "Overflow range error in exp\n",
       ERANGE},
      {"IF@CDEXP", {0x408F400000000000, 0x4202A05F20000000}, "Overflow range error in exp\n",
       "Overflow range error in exp\nTotal loss of significance in cos\nTotal loss of significance in sin\n",
       ERANGE},
      {"IF@CDSIN", {kOne, 0x408F400000000000}, "Overflow range error in cosh\nOverflow range error in sinh\n",
       "Overflow range error in cosh\nOverflow range error in sinh\n", ERANGE},
      {"IF@CDCOS", {0x4202A05F20000000, 0xC08F400000000000},
       "Overflow range error in cosh\nOverflow range error in sinh\n",
       "Total loss of significance in cos\nOverflow range error in cosh\nTotal loss of significance in sin\n"
       "Overflow range error in sinh\n",
       ERANGE},
      // log 0 is singular (-HUGE_VAL), then atan2(0, 0) a domain error (0).
      {"IF@CDLOG", {0, 0}, "Argument singularity in log\nDomain error in atan2\n",
       "Argument singularity in log\nDomain error in atan2\n", EDOM},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + Show(ToComplex(c.z)));
    const Outcome o = Observe([&] { Complex(c.name, ToComplex(c.z)); });
    EXPECT_EQ(o.message, path() == Path::X87 ? c.x87_message : c.soft_message);
    EXPECT_EQ(o.error, c.error);
  }
  ExpectBits(Complex("IF@CDLOG", CD{0, 0}), DBits{kNegInf, 0});
}

// Where x*x + y*y overflows or falls below the smallest normal, the real part of the logarithm is the
// logarithm of the scaled modulus; elsewhere it is that of the direct sum.
TEST_P(ComplexFunctions, LogOfAModulusWhoseSquaresLeaveTheRange) {
  const struct {
    DBits z;
    double log_modulus;
  } scaled[] = {
      {{0x6974E718D7D7625A, 0}, 460.51701859880916},                   // (1e200, 0)
      {{0x6974E718D7D7625A, 0xE974E718D7D7625A}, 460.8635921890891},  // (1e200, -1e200)
      {{0x7FE1CCF385EBC8A0, 0xFFE1CCF385EBC8A0}, 709.542782232446},   // (1e308, -1e308)
      {{0x16687E92154EF7AC, 0x16687E92154EF7AC}, -460.17044500852916},  // (1e-200, 1e-200): sum 0
      {{0x1ED0DEF50DDC92D7, 0x1ED67E9C127B6E74}, -366.8041769666132},  // (3e-160, 4e-160): denormal sum
      // One part zero, the other far from 1: the sum leaves the range through that part alone.
      {{0, 0x16687E92154EF7AC}, -460.51701859880916},           // (0, 1e-200)
      {{0x16687E92154EF7AC, 0}, -460.51701859880916},           // (1e-200, 0)
      {{kNegZero, 0x96687E92154EF7AC}, -460.51701859880916},    // (-0, -1e-200)
      {{0, 0x6974E718D7D7625A}, 460.51701859880916},            // (0, 1e200)
  };
  for (const auto &c : scaled) {
    const CD z = ToComplex(c.z);
    SCOPED_TRACE(Show(z));
    CD got;
    const Outcome o = Observe([&] { got = Complex("IF@CDLOG", z); });
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(Hex(Bits(got.re)), Hex(Bits(Worker("IF@DLOG", Abs(z)))));
    EXPECT_NEAR(got.re, c.log_modulus, std::fabs(c.log_modulus) * 1e-15);
    EXPECT_EQ(Hex(Bits(got.im)), Hex(Bits(Atan2(z.im, z.re))));
  }
  // An infinite part keeps the direct sum: log|(inf, inf)| is +inf, not the NaN of inf/inf scaling.
  ExpectBits(Complex("IF@CDLOG", CD{HUGE_VAL, HUGE_VAL}), DBits{kInf, Bits(Atan2(HUGE_VAL, HUGE_VAL))});
  // The arguments of -0 - 0i and of the infinite corners are atan2's, not the NaNs of -0/-0 and inf/inf.
  ExpectBits(Complex("IF@CDLOG", CD{-HUGE_VAL, -HUGE_VAL}), DBits{kInf, 0xC002D97C7F3321D2});  // -3pi/4
  ExpectBits(Complex("IF@CDLOG", CD{HUGE_VAL, -HUGE_VAL}), DBits{kInf, 0xBFE921FB54442D18});   // -pi/4
  Observe([&] { ExpectBits(Complex("IF@CDLOG", CD{-0.0, -0.0}), DBits{kNegInf, 0xC00921FB54442D18}); });  // -pi
  // Just inside the range: the direct sum.
  const CD inside{1e150, 1e-150};
  const CD want = Formula("IF@CDLOG", inside);
  ExpectBits(Complex("IF@CDLOG", inside), DBits{Bits(want.re), Bits(want.im)});
}

// Where even the scaled modulus overflows (both parts finite, |z| above the largest double), the real
// part is log a + log sqrt(1 + (b/a)^2) with a the larger magnitude: finite, no report, on both paths;
// within a unit of the 64-bit reference. (1e308, 1.3e308) still has a modulus below the largest
// double: the scaled modulus itself.
TEST_P(ComplexFunctions, LogOfAModulusAboveTheLargestDouble) {
  const struct {
    DBits z;
    uint64_t re;
  } cases[] = {
      {{0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF}, 0x40863108C75A1936},  // 710.12928648366392
      {{0xFFEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF}, 0x40863108C75A1936},
      {{0x7FEFFFFFFFFFFFFF, 0xFFE1CCF385EBC8A0}, 0x40862F570FCE40F3},  // (DBL_MAX, -1e308): 709.91751061568937
      {{0x7FE0000000000000, 0xFFEFFFFFFFFFFFFF}, 0x40862F277EB876C4},  // (2^1023, -DBL_MAX): 709.8942846690411
  };
  for (const auto &c : cases) {
    const CD z = ToComplex(c.z);
    SCOPED_TRACE(Show(z));
    CD got;
    const Outcome o = Observe([&] { got = Complex("IF@CDLOG", z); });
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(Hex(Bits(got.re)), Hex(c.re));
    const long double want = logl(hypotl(z.re, z.im));
    EXPECT_LE(fabsl(got.re - want), 0x1p-43L) << "more than a unit from " << static_cast<double>(want);
    EXPECT_EQ(Hex(Bits(got.im)), Hex(Bits(Atan2(z.im, z.re))));
  }
  const CD below{1e308, 1.3e308};
  ExpectBits(Complex("IF@CDLOG", below), DBits{Bits(Worker("IF@DLOG", Abs(below))), Bits(Atan2(below.im, below.re))});
}

// Random arguments with parts in +-range, for the accuracy checks.
template <class Check>
void OverRandomArguments(double range, Check check) {
  std::mt19937_64 rng(52);
  std::uniform_real_distribution<double> part(-range, range);
  for (int i = 0; i < 4000; ++i) check(CD{part(rng), part(rng)});
}

// Normwise relative error against a long double reference.
double Error(CD got, long double want_re, long double want_im) {
  const long double dr = got.re - want_re, di = got.im - want_im;
  return static_cast<double>(sqrtl((dr * dr + di * di) / (want_re * want_re + want_im * want_im)));
}

TEST_P(ComplexFunctions, AgreeWithLongDouble) {
  double worst_exp = 0, worst_log = 0, worst_sin = 0, worst_cos = 0, worst_sqrt = 0, worst_abs = 0;
  OverRandomArguments(20.0, [&](CD z) {
    const long double x = z.re, y = z.im;
    worst_exp = std::max(worst_exp, Error(Complex("IF@CDEXP", z), expl(x) * cosl(y), expl(x) * sinl(y)));
    worst_sin = std::max(worst_sin, Error(Complex("IF@CDSIN", z), sinl(x) * coshl(y), cosl(x) * sinhl(y)));
    worst_cos = std::max(worst_cos, Error(Complex("IF@CDCOS", z), cosl(x) * coshl(y), -sinl(x) * sinhl(y)));
  });
  OverRandomArguments(1e6, [&](CD z) {
    const long double x = z.re, y = z.im, modulus = hypotl(x, y);
    worst_log = std::max(worst_log, Error(Complex("IF@CDLOG", z), logl(modulus), atan2l(y, x)));
    worst_abs = std::max(worst_abs, static_cast<double>(fabsl(Abs(z) - modulus) / modulus));
    const long double w = sqrtl((fabsl(x) + modulus) / 2);
    const long double v = std::signbit(y) ? -w : w;
    const long double re = x >= 0 ? w : y / (2 * v), im = x >= 0 ? y / (2 * w) : v;
    worst_sqrt = std::max(worst_sqrt, Error(Complex("IF@CDSQRT", z), re, im));
  });
  EXPECT_LT(worst_exp, Tolerance());
  EXPECT_LT(worst_sin, Tolerance());
  EXPECT_LT(worst_cos, Tolerance());
  EXPECT_LT(worst_log, 0x1p-50);
  EXPECT_LT(worst_abs, 0x1p-51);
  EXPECT_LT(worst_sqrt, 0x1p-50);
}

NUMERICS_INSTANTIATE_PATHS(ComplexFunctions);

}  // namespace
}  // namespace numerics_test
