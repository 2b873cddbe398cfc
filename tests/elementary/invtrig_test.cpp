// Arcsine, arccosine, arctangent and atan2 on both paths and builds. The software arctangent's expected
// bits follow its reduction (complement, pi/6 step, the fitted polynomial); the x87 path's are the
// kernel's, correctly rounded for these arguments.
#include <cerrno>
#include <cmath>
#include <vector>

#include "path_cases.h"

namespace numerics_test {
namespace {

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;
constexpr uint64_t kPi = 0x400921FB54442D18, kNegPi = 0xC00921FB54442D18;
constexpr uint64_t kPiOver2 = 0x3FF921FB54442D18, kNegPiOver2 = 0xBFF921FB54442D18;
constexpr uint64_t kPiOver4 = 0x3FE921FB54442D18;

class InvTrig : public PathTest {};

TEST_P(InvTrig, Arctangent) {
  RunPathCases(lib(), path(), {
      // Below 25 * 2^-1022, zeros included, the argument is its own arctangent on both paths.
      {"atan", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"atan", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"atan", 0x000012688B70E62B, 0x000012688B70E62B, 0x000012688B70E62B},  // 1e-310
      {"atan", 0x0000000000000001, 0x0000000000000001, 0x0000000000000001},
      {"atan", 0x8000000000000001, 0x8000000000000001, 0x8000000000000001},
      {"atan", 0x0058FFFFFFFFFFFC, 0x0058FFFFFFFFFFFC, 0x0058FFFFFFFFFFFC},  // just below the bound
      {"atan", 0x0059000000000000, 0x0059000000000000, 0x0059000000000000},  // the bound: polynomial, a * 1
      {"atan", 0x3BC79CA10C924223, 0x3BC79CA10C924223, 0x3BC79CA10C924223},  // 1e-20
      {"atan", 0x3FB999999999999A, 0x3FB983E282E2CC4D, 0x3FB983E282E2CC4C},  // 0.1
      {"atan", 0x3FD0000000000000, 0x3FCF5B75F92C80DD, 0x3FCF5B75F92C80DE},  // 0.25
      {"atan", 0x3FD126145E9ECD56, 0x3FD0C152382D7365, 0x3FD0C152382D7366},  // 2 - sqrt(3): no pi/6 step
      {"atan", 0x3FD147AE147AE148, 0x3FD0E0A79A2559AF, 0x3FD0E0A79A2559AF},  // 0.27: pi/6 step
      {"atan", 0x3FE0000000000000, 0x3FDDAC670561BB4F, 0x3FDDAC670561BB50},  // 0.5: 0.46364760900080615
      {"atan", 0xBFE0000000000000, 0xBFDDAC670561BB4F, 0xBFDDAC670561BB50},
      {"atan", 0x3FECCCCCCCCCCCCD, 0x3FE77338A80603BE, 0x3FE77338A80603BF},  // 0.9
      {"atan", 0x3FF0000000000000, kPiOver4, kPiOver4},
      {"atan", 0xBFF0000000000000, 0xBFE921FB54442D18, 0xBFE921FB54442D18},
      {"atan", 0x3FF8000000000000, 0x3FEF730BD281F69B, 0x3FEF730BD281F69A},  // 1.5: complement and pi/6
      {"atan", 0x4000000000000000, 0x3FF1B6E192EBBE44, 0x3FF1B6E192EBBE44},  // 2: complement
      {"atan", 0xC000000000000000, 0xBFF1B6E192EBBE44, 0xBFF1B6E192EBBE44},
      {"atan", 0x400DDB3D742C2655, 0x3FF4F1A6C638D03F, 0x3FF4F1A6C638D03E},  // 2 + sqrt(3)
      {"atan", 0x4024000000000000, 0x3FF789BD2C160054, 0x3FF789BD2C160053},  // 10
      {"atan", 0x4202A05F20000000, 0x3FF921FB543D4DE0, 0x3FF921FB543D4DE0},  // 1e10
      {"atan", 0x7E37E43C8800759C, kPiOver2, kPiOver2},                      // 1e300: above 2^1022
      {"atan", 0xFE37E43C8800759C, kNegPiOver2, kNegPiOver2},
      {"atan", kInf, kPiOver2, kPiOver2},
      {"atan", kNegInf, kNegPiOver2, kNegPiOver2},
  });
}

constexpr const char *kAsinDomain = "Domain error in asin\n";
constexpr const char *kAcosDomain = "Domain error in acos\n";

TEST_P(InvTrig, ArcsineAndArccosine) {
  RunPathCases(lib(), path(), {
      {"asin", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"asin", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"asin", 0x3E112E0BE826D695, 0x3E112E0BE826D695, 0x3E112E0BE826D695},  // 1e-9
      {"asin", 0x3FE0000000000000, 0x3FE0C152382D7366, 0x3FE0C152382D7366},  // 0.5: pi/6
      {"asin", 0xBFE0000000000000, 0xBFE0C152382D7366, 0xBFE0C152382D7366},
      {"asin", 0x3FE6A09E667F3BCD, 0x3FE921FB54442D19, 0x3FE921FB54442D18},  // sqrt(1/2)
      {"asin", 0x3FECCCCCCCCCCCCD, 0x3FF1EA93705FA172, 0x3FF1EA93705FA172},  // 0.9
      // +-1: 1 - x*x is +0.0, so +-pi/2 without a square root.
      {"asin", 0x3FF0000000000000, kPiOver2, kPiOver2},
      {"asin", 0xBFF0000000000000, kNegPiOver2, kNegPiOver2},
      {"asin", 0x3FF0000000000001, 0x0000000000000000, 0x0000000000000000, EDOM, kAsinDomain},
      {"asin", 0xC000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kAsinDomain},
      {"asin", kInf, 0x0000000000000000, 0x0000000000000000, EDOM, kAsinDomain},
      {"acos", 0x0000000000000000, kPiOver2, kPiOver2},
      {"acos", 0x8000000000000000, kPiOver2, kPiOver2},
      {"acos", 0x3E112E0BE826D695, 0x3FF921FB53FF74E8, 0x3FF921FB53FF74E8},  // 1e-9
      {"acos", 0x3FE0000000000000, 0x3FF0C152382D7365, 0x3FF0C152382D7365},  // 0.5
      {"acos", 0xBFE0000000000000, 0x4000C152382D7366, 0x4000C152382D7366},
      {"acos", 0x3FE6A09E667F3BCD, 0x3FE921FB54442D17, 0x3FE921FB54442D18},
      {"acos", 0x3FECCCCCCCCCCCCD, 0x3FDCDD9F8F922E98, 0x3FDCDD9F8F922E98},  // 0.9
      {"acos", 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},  // +0.0
      {"acos", 0xBFF0000000000000, kPi, kPi},
      {"acos", 0x3FF0000000000001, 0x0000000000000000, 0x0000000000000000, EDOM, kAcosDomain},
      {"acos", 0xC000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kAcosDomain},
      {"acos", kInf, 0x0000000000000000, 0x0000000000000000, EDOM, kAcosDomain},
  });
}

// atan2(y, x): the upper-half zero tests first, then the quotient or its stand-in, then the half-plane.
TEST_P(InvTrig, TwoArgumentArctangent) {
  constexpr const char *kDomain = "Domain error in atan2\n";
  RunPathCases2(lib(), path(), {
      {"atan2", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kDomain},
      // 4.9e-324 has a zero upper half: it counts as zero.
      {"atan2", 0x0000000000000001, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kDomain},
      {"atan2", 0x0000000000000000, 0xBFF0000000000000, kPi, kPi},
      {"atan2", 0x0000000000000000, 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},
      {"atan2", 0x00000000000007E8, 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},  // 1e-320
      {"atan2", 0x3FF0000000000000, 0x0000000000000000, kPiOver2, kPiOver2},
      {"atan2", 0xBFF0000000000000, 0x0000000000000000, kNegPiOver2, kNegPiOver2},
      // -0.0 counts as negative, not zero.
      {"atan2", 0x3FF0000000000000, 0x8000000000000000, kPiOver2, kPiOver2},
      {"atan2", 0xBFF0000000000000, 0x8000000000000000, kNegPiOver2, kNegPiOver2},
      {"atan2", 0x8000000000000000, 0xBFF0000000000000, kNegPi, kNegPi},
      {"atan2", 0x8000000000000000, 0x3FF0000000000000, 0x8010000000000000, 0x8010000000000000},  // -2^-1022
      // -0.0 / -0.0 would be a NaN: 2^-1022 stands in for it, as for (-0.0, -1).
      {"atan2", 0x8000000000000000, 0x8000000000000000, kNegPi, kNegPi},
      // Infinity over infinity would be a NaN: 1 of the quotient's sign stands in for it.
      {"atan2", kInf, kInf, kPiOver4, kPiOver4},
      {"atan2", kInf, kNegInf, 0x4002D97C7F3321D2, 0x4002D97C7F3321D2},         // 3pi/4
      {"atan2", kNegInf, kInf, 0xBFE921FB54442D18, 0xBFE921FB54442D18},         // -pi/4
      {"atan2", kNegInf, kNegInf, 0xC002D97C7F3321D2, 0xC002D97C7F3321D2},      // -3pi/4
      // One infinity: the quotient's stand-ins as for any exponent difference.
      {"atan2", kInf, 0x3FF0000000000000, kPiOver2, kPiOver2},
      {"atan2", 0x3FF0000000000000, kNegInf, kPi, kPi},
      // The quotient's stand-ins: the largest finite double, 2^-1022.
      {"atan2", 0x7E37E43C8800759C, 0x01A56E1FC2F8F359, kPiOver2, kPiOver2},                      // (1e300, 1e-300)
      {"atan2", 0x81A56E1FC2F8F359, 0xFE37E43C8800759C, kNegPi, kNegPi},                          // 2^-1022 - pi
      {"atan2", 0x01A56E1FC2F8F359, 0x7E37E43C8800759C, 0x0010000000000000, 0x0010000000000000},  // (1e-300, 1e300)
      {"atan2", 0x4000000000000000, 0x000012688B70E62B, kPiOver2, kPiOver2},                      // (2, 1e-310)
      {"atan2", 0x3FF0000000000000, 0x3FF0000000000000, kPiOver4, kPiOver4},
      {"atan2", 0x3FF0000000000000, 0xBFF0000000000000, 0x4002D97C7F3321D2, 0x4002D97C7F3321D2},  // 3pi/4
      {"atan2", 0xBFF0000000000000, 0xBFF0000000000000, 0xC002D97C7F3321D2, 0xC002D97C7F3321D2},  // -3pi/4
      {"atan2", 0x3FF0000000000000, 0x4000000000000000, 0x3FDDAC670561BB4F, 0x3FDDAC670561BB50},
      {"atan2", 0xC008000000000000, 0x4010000000000000, 0xBFE4978FA3269EE1, 0xBFE4978FA3269EE2},  // (-3, 4)
      {"atan2", 0x4008000000000000, 0xC010000000000000, 0x4003FC176B7A8560, 0x4003FC176B7A8560},  // (3, -4)
  });
}

// The software arctangent against its reduction evaluated here from the documented constants and
// polynomial, at and beside each threshold (25 * 2^-1022, 2 - sqrt(3), 1, 2^1022) and across the range,
// both signs; asin, acos and atan2 against their formulas on the path's arctangent and square root,
// atan2 at the exponent differences 1024/1025 and -1021/-1022 where the quotient is replaced.
TEST_P(InvTrig, EachFunctionIsItsFormula) {
  auto atan = lib().Fn<double(double)>("IF@DATAN");
  auto sqrt = lib().Fn<double(double)>("IF@DSQRT");
  const double pi = Double(kPi), half_pi = Double(kPiOver2);
  const double small = Double(0x0059000000000000), large = Double(0x7FD0000000000000);
  const double two_minus_sqrt3 = Double(0x3FD126145E9ECD56);
  std::vector<double> args;
  for (double edge : {small, two_minus_sqrt3, 1.0, 1.0 / two_minus_sqrt3, large})
    for (double a : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, INFINITY)}) args.push_back(a);
  for (int i = 1; i < 3000; ++i) args.push_back(std::ldexp(1.0 + i * 0.000331, i % 80 - 40));
  // Arguments at which one unit more or less in one of the polynomial's coefficients 0.0648... to 0.2
  // changes the result (found by a search over the formula below).
  for (uint64_t a : {0x3FCEA3F5F2B9CE53ull, 0x3FD0EA05FF74C8E2ull, 0x3FCE41026DDCBA16ull, 0x3FCFCE85265A0B71ull,
                     0x3FD0E7941E60325Bull, 0x3FD0A6408A9F3380ull, 0x3FCF570C30582300ull, 0x3FD07DC0C037ABD4ull,
                     0x3FCDDDC1116A3C6Dull, 0x3FD00403C0ECB432ull, 0x3FCE7F935E202D40ull, 0x3FD0211B5DE1D01Eull})
    args.push_back(Double(a));
  if (path() == Path::Soft) {
    static constexpr uint64_t kPoly[9] = {0x3FA6BA38FC981CC3, 0xBFB098D361010021, 0x3FB3A8C045CD98A5,
                                          0xBFB7457733A14D73, 0x3FBC71C4E4F2A560, 0xBFC249248E5BB38D,
                                          0x3FC9999999929D76, 0xBFD55555555552F0, 0x3FF0000000000000};
    for (double a0 : args) {
      double r, a = a0;
      if (a == 1.0) {
        r = Double(kPiOver4);
      } else if (a > large) {
        r = half_pi;
      } else if (a < small) {
        r = a;  // as the x87 path: the argument itself
      } else {
        const bool complement = a > 1.0;
        if (complement) a = 1.0 / a;
        const bool sixth = a > two_minus_sqrt3;
        if (sixth)
          a = (((Double(0x3FE76CF5D0B09955) * a + -0.5) + -0.5) + a) / (a + Double(0x3FFBB67AE8584CAA));
        const double w = a * a;
        double acc = Double(kPoly[0]);
        for (int i = 1; i < 9; ++i) acc = acc * w + Double(kPoly[i]);
        r = acc * a;
        if (sixth) r = r + Double(0x3FE0C152382D7366);
        if (complement) r = half_pi - r;
      }
      EXPECT_EQ(Hex(Bits(atan(a0))), Hex(Bits(r))) << "atan(" << Hex(Bits(a0)) << ")";
      EXPECT_EQ(Hex(Bits(atan(-a0))), Hex(Bits(-r))) << "atan(" << Hex(Bits(-a0)) << ")";
    }
  }
  auto asin = lib().Fn<double(double)>("asin");
  auto acos = lib().Fn<double(double)>("acos");
  for (int i = 1; i < 2000; ++i)
    for (double x : {i / 2000.0, -i / 2000.0, std::ldexp(1.0, -i % 60)}) {
      const double t = 1.0 - x * x;
      SCOPED_TRACE(Hex(Bits(x)));
      EXPECT_EQ(Hex(Bits(asin(x))), Hex(Bits(atan(x / sqrt(t)))));
      EXPECT_EQ(Hex(Bits(acos(x))), Hex(Bits(half_pi - atan(x / sqrt(t)))));
    }
  auto atan2 = lib().Fn<double(double, double)>("atan2");
  for (int d : {1025, 1024, 1023, 0, -1020, -1021, -1022})
    for (double ys : {1.0, -1.0})
      for (double xs : {1.0, -1.0}) {
        // Exponent difference d between y and x, both well inside the normal range.
        const double y = ys * std::ldexp(0.75, d > 0 ? 1000 : d / 2);
        const double x = xs * std::ldexp(0.625, d > 0 ? 1000 - d : d / 2 - d);
        SCOPED_TRACE(std::to_string(d) + ": " + Hex(Bits(y)) + ", " + Hex(Bits(x)));
        const double t = d > 1024    ? ys * xs * Double(0x7FEFFFFFFFFFFFFF)
                         : d < -1021 ? ys * xs * 0x1p-1022
                                     : y / x;
        const double r = atan(t);
        const double want = ys < 0 && r > 0 ? r + -pi : ys > 0 && r < 0 ? r + pi : r;
        EXPECT_EQ(Hex(Bits(atan2(y, x))), Hex(Bits(want)));
      }
}

TEST_P(InvTrig, SinglePrecisionForms) {
  auto asinf = lib().Fn<float(float)>("IF@ASIN");
  auto acosf = lib().Fn<float(float)>("IF@ACOS");
  auto atanf = lib().Fn<float(float)>("IF@ATAN");
  auto atan2f = lib().Fn<float(float, float)>("IF@ATAN2");
  EXPECT_EQ(Hex(Bits(asinf(0.5f))), Hex(0x3F060A92));  // pi/6
  EXPECT_EQ(Hex(Bits(acosf(-1.0f))), Hex(0x40490FDB));  // pi
  EXPECT_EQ(Hex(Bits(atanf(1.0f))), Hex(0x3F490FDB));   // pi/4
  EXPECT_EQ(Hex(Bits(atan2f(1.0f, -1.0f))), Hex(0x4016CBE4));  // 3pi/4
  const Outcome o = Observe([&] { EXPECT_EQ(Bits(acosf(2.0f)), 0u); });
  EXPECT_EQ(o.message, kAcosDomain);
  EXPECT_EQ(o.error, EDOM);
  const Outcome p = Observe([&] { EXPECT_EQ(Bits(atan2f(0.0f, 0.0f)), 0u); });
  EXPECT_EQ(p.message, "Domain error in atan2\n");
  // Float arguments that are zeros or infinities reach the same stand-ins as the double ones.
  const float inf = __builtin_inff();
  const struct {
    float y, x;
    uint32_t want;
  } kStandIns[] = {
      {-0.0f, -0.0f, 0xC0490FDB},  // -pi
      {inf, inf, 0x3F490FDB},      // pi/4
      {inf, -inf, 0x4016CBE4},     // 3pi/4
      {-inf, inf, 0xBF490FDB},     // -pi/4
      {-inf, -inf, 0xC016CBE4},    // -3pi/4
  };
  for (const auto &c : kStandIns) {
    const Outcome q = Observe([&] { EXPECT_EQ(Hex(Bits(atan2f(c.y, c.x))), Hex(c.want)) << c.y << ", " << c.x; });
    EXPECT_EQ(q.message, "");
    EXPECT_EQ(q.error, 0);
  }
}

NUMERICS_INSTANTIATE_PATHS(InvTrig);

}  // namespace
}  // namespace numerics_test
