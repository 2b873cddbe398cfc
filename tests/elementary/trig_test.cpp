// Sine, cosine and tangent on both paths and builds. The software path's expected bits follow its
// operation order (reduction by the double pi/4, truncated series); the x87 path's are the kernels'
// results, within one unit of the true values for the arguments below 1e5. Loss-of-significance
// reports, the tangent's poles and the single-precision forms.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "path_cases.h"

namespace numerics_test {
namespace {

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000, kQNaN = 0x7FF8000000000000;
constexpr uint64_t kTwiceModulus = 0x3FF921FB54442D18;  // twice the software path's pi/4: 1.5707963267948966

class Trig : public PathTest {};

TEST_P(Trig, ZerosAndTinyArguments) {
  RunPathCases(lib(), path(), {
      {"sin", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"cos", 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
      {"tan", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"sin", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"cos", 0x8000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
      {"tan", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      // 1e-9: below 2^-27 the software path takes sin r = r and cos r = 1 exactly.
      {"sin", 0x3E112E0BE826D695, 0x3E112E0BE826D695, 0x3E112E0BE826D695},
      {"cos", 0x3E112E0BE826D695, 0x3FF0000000000000, 0x3FF0000000000000},
      {"tan", 0x3E112E0BE826D695, 0x3E112E0BE826D695, 0x3E112E0BE826D695},
      {"sin", 0xBE112E0BE826D695, 0xBE112E0BE826D695, 0xBE112E0BE826D695},
      {"cos", 0xBE112E0BE826D695, 0x3FF0000000000000, 0x3FF0000000000000},
      // The smallest denormal: its upper half is zero, so frexp counts it as zero and the full series runs.
      {"sin", 0x0000000000000001, 0x0000000000000001, 0x0000000000000001},
      {"cos", 0x0000000000000001, 0x3FF0000000000000, 0x3FF0000000000000},
      {"tan", 0x0000000000000001, 0x0000000000000001, 0x0000000000000001},
  });
}

// Every octant, both signs, series of every length. The software path's negative arguments in odd
// octants evaluate the series beyond pi/4 and may differ from the positive ones in the last bits.
TEST_P(Trig, ValuesAcrossTheOctants) {
  RunPathCases(lib(), path(), {
      {"sin", 0x3FE0000000000000, 0x3FDEAEE8744B05F0, 0x3FDEAEE8744B05F0},  // 0.5
      {"cos", 0x3FE0000000000000, 0x3FEC1528065B7D50, 0x3FEC1528065B7D50},
      {"tan", 0x3FE0000000000000, 0x3FE17B4F5BF3474A, 0x3FE17B4F5BF3474A},
      {"sin", 0x3FF0000000000000, 0x3FEAED548F090CEE, 0x3FEAED548F090CEE},  // 1
      {"cos", 0x3FF0000000000000, 0x3FE14A280FB5068C, 0x3FE14A280FB5068B},
      {"tan", 0x3FF0000000000000, 0x3FF8EB245CBEE3A6, 0x3FF8EB245CBEE3A7},
      {"sin", 0xBFF0000000000000, 0xBFEAED548F090CEE, 0xBFEAED548F090CEE},  // -1
      {"cos", 0xBFF0000000000000, 0x3FE14A280FB5068C, 0x3FE14A280FB5068D},
      {"tan", 0xBFF0000000000000, 0xBFF8EB245CBEE3A6, 0xBFF8EB245CBEE3A4},
      {"sin", 0x4000000000000000, 0x3FED18F6EAD1B446, 0x3FED18F6EAD1B446},  // 2
      {"cos", 0x4000000000000000, 0xBFDAA22657537205, 0xBFDAA22657537205},
      {"tan", 0x4000000000000000, 0xC0017AF62E0950F8, 0xC0017AF62E0950F8},
      {"sin", 0xC004000000000000, 0xBFE326AF0DCFCAB1, 0xBFE326AF0DCFCAB0},  // -2.5
      {"cos", 0xC004000000000000, 0xBFE9A2F7EF858B7D, 0xBFE9A2F7EF858B7E},
      {"tan", 0xC004000000000000, 0x3FE7E79B4E00BB15, 0x3FE7E79B4E00BB13},
      {"sin", 0x4008000000000000, 0x3FC210386DB6D55B, 0x3FC210386DB6D557},  // 3
      {"cos", 0x4008000000000000, 0xBFEFAE04BE85E5D2, 0xBFEFAE04BE85E5D3},
      {"tan", 0x4008000000000000, 0xBFC23EF71254B86F, 0xBFC23EF71254B86A},
      {"sin", 0x4024000000000000, 0xBFE1689EF5F34F52, 0xBFE1689EF5F34F55},  // 10
      {"cos", 0x4024000000000000, 0xBFEAD9AC890C6B1F, 0xBFEAD9AC890C6B1D},
      {"tan", 0x4024000000000000, 0x3FE4BF5F34BE3782, 0x3FE4BF5F34BE3787},
      {"sin", 0xC024000000000000, 0x3FE1689EF5F34F52, 0x3FE1689EF5F34F55},  // -10
      {"cos", 0xC024000000000000, 0xBFEAD9AC890C6B1F, 0xBFEAD9AC890C6B1D},
      {"tan", 0xC024000000000000, 0xBFE4BF5F34BE3782, 0xBFE4BF5F34BE3787},
      // 100 and -123456.789: the double modulus's error grows with the quotient.
      {"sin", 0x4059000000000000, 0xBFE03425B78C4DB8, 0xBFE03425B78C4D99},
      {"cos", 0x4059000000000000, 0x3FEB981DBF665FDF, 0x3FEB981DBF665FF2},
      {"tan", 0x4059000000000000, 0xBFE2CA74D62B5D38, 0xBFE2CA74D62B5D07},
      {"sin", 0xC0FE240C9FBE76C9, 0x3FEFF50E60AB53FA, 0x3FEFF50E60AB4B39},
      {"cos", 0xC0FE240C9FBE76C9, 0x3FAA74D27C41B10E, 0x3FAA74D27C4C43C6},
      {"tan", 0xC0FE240C9FBE76C9, 0x403353A85FE8D7A5, 0x403353A85FE1190D},
      // Twice the modulus: r = 0 in octant 2.
      {"sin", 0x3FF921FB54442D18, 0x3FF0000000000000, 0x3FF0000000000000},
      {"cos", 0x3FF921FB54442D18, 0x3C91A80000000000, 0x8000000000000000},
  });
}

// Software path: |x| >= 2^31 (and every infinity or NaN) is a total loss with 0.0; 2^27 <= |x| < 2^31 a
// partial loss with the computed value. The x87 path reduces any finite argument and reports nothing.
TEST_P(Trig, LossOfSignificance) {
  RunPathCases(lib(), path(), {
      {"sin", 0x419FFFFFFC000000, 0xBFEE977F5248BABF, 0xBFEE977F531BC98E},  // 2^27 - 1: no report
      {"cos", 0x419FFFFFFC000000, 0xBFD2C6E02793968F, 0xBFD2C6E02234247B},
      {"tan", 0x419FFFFFFC000000, 0x400A11519A3B8D84, 0x400A1151A264E8F6},
  });
  const bool soft = path() == Path::Soft;
  const int partial = soft ? ERANGE : 0, total = soft ? ERANGE : 0;
  auto message = [soft](const char *kind, const char *name) {
    return soft ? std::string(kind) + " in " + name + "\n" : std::string();
  };
  const struct {
    const char *name;
    uint64_t x, x87, soft;
    bool total;
  } cases[] = {
      {"sin", 0x41A0000000000000, 0xBFE86DCC9BABE159, 0xBFE86DCC99DB376E, false},  // 2^27
      {"cos", 0x41A0000000000000, 0x3FE4AB6511A79A0A, 0x3FE4AB6513CCC76B, false},
      {"tan", 0x41A0000000000000, 0xBFF2E8FC1AF877EA, 0xBFF2E8FC179A58FF, false},
      {"sin", 0x41D0000000000000, 0xBFE3C12353746746, 0xBFE3C12341C4DEC7, false},  // 2^30
      {"cos", 0x41D0000000000000, 0x3FE92CB46A908CDB, 0x3FE92CB478714A3F, false},
      {"tan", 0x41D0000000000000, 0xBFE91C3C12736BCB, 0xBFE91C3BEE20B7D6, false},
      {"sin", 0x41DFFFFFFFC00000, 0xBFE7328434125947, 0xBFE73284530AEAE8, false},  // 2^31 - 1
      {"sin", 0x41E0000000000000, 0xBFEF14F913EACE87, 0x0000000000000000, true},   // 2^31
      {"cos", 0x41E0000000000000, 0x3FCE70C2D500CEB3, 0x0000000000000000, true},
      {"tan", 0x41E0000000000000, 0xC010564FF9A20977, 0x0000000000000000, true},
      {"sin", 0xC1E0000000000000, 0x3FEF14F913EACE87, 0x0000000000000000, true},   // -2^31
      {"sin", 0x4480F0CF064DD592, 0x3FDD9B73BA325F82, 0x0000000000000000, true},   // 1e22
      {"cos", 0x4480F0CF064DD592, 0xBFEC5EB3B785C369, 0x0000000000000000, true},
      {"sin", kInf, kAnyNaN, 0x0000000000000000, true},
      {"cos", kNegInf, kAnyNaN, 0x0000000000000000, true},
      {"tan", kQNaN, kAnyNaN, 0x0000000000000000, true},
  };
  for (const auto &c : cases) {
    const std::string text = message(c.total ? "Total loss of significance" : "Partial loss of significance", c.name);
    for (const std::string &name : {std::string(c.name), DoubleForm(c.name)}) {
      const DoubleCase one[] = {{name.c_str(), c.x, soft ? c.soft : c.x87, c.total ? total : partial, text.c_str()}};
      RunDoubleCases(lib(), one);
    }
  }
}

// Software path: a denominator of +0.0 or -0.0 is a pole: ERANGE and +-HUGE_VAL by the numerator's sign,
// with no report to the handler. The x87 path divides by the 64-bit pi/2's small difference.
TEST_P(Trig, TangentPoles) {
  RunPathCases(lib(), path(), {
      {"tan", kTwiceModulus, 0x434CFF8C01CFF8C0, kInf, path() == Path::Soft ? ERANGE : 0},
      {"tan", 0xBFF921FB54442D18, 0xC34CFF8C01CFF8C0, kNegInf, path() == Path::Soft ? ERANGE : 0},
      {"tan", 0x4012D97C7F3321D2, 0x4333550801355080, kNegInf, path() == Path::Soft ? ERANGE : 0},  // 6 * pi/4
  });
}

class TrigHandler : public Trig {
 protected:
  TrigHandler() {
    handler_calls = 0;
    lib().Fn<void(MathHandler)>("_set_matherr")(&AcceptAndRecord);
  }
  ~TrigHandler() override { lib().Fn<void(MathHandler)>("_set_matherr")(nullptr); }
};

TEST_P(TrigHandler, PoleSetsErrnoWithoutCallingTheHandler) {
  auto tan = lib().Fn<double(double)>("tan");
  double r = 0;
  const Outcome o = Observe([&] { r = tan(Double(0x4012D97C7F3321D2)); });
  EXPECT_EQ(handler_calls, 0);
  if (path() == Path::Soft) {
    EXPECT_EQ(Hex(Bits(r)), Hex(kNegInf));
    EXPECT_EQ(o.error, ERANGE);
  } else {
    EXPECT_EQ(o.error, 0);
  }
  EXPECT_EQ(o.message, "");
}

// The records the software path hands to the handler: PLOSS with (x, computed result), TLOSS with x.
// The x87 path calls no handler for the same arguments.
TEST_P(TrigHandler, LossReportsReachTheHandler) {
  auto sin = lib().Fn<double(double)>("sin");
  if (path() == Path::X87) {
    sin(1073741824.0);
    lib().Fn<double(double)>("cos")(-3e9);
    EXPECT_EQ(handler_calls, 0);
    return;
  }
  const Outcome o = Observe([&] { EXPECT_EQ(Hex(Bits(sin(1073741824.0))), Hex(0xBFE3C12341C4DEC7)); });
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.error, 0);
  ASSERT_EQ(handler_calls, 1);
  EXPECT_EQ(last_record.type, PLOSS);
  EXPECT_STREQ(last_record.name, "sin");
  EXPECT_EQ(last_record.first_arg, 1073741824.0);
  EXPECT_EQ(Hex(Bits(last_record.second_arg)), Hex(0xBFE3C12341C4DEC7));
  EXPECT_EQ(Hex(Bits(last_record.retval)), Hex(0xBFE3C12341C4DEC7));

  lib().Fn<double(double)>("cos")(-3e9);
  ASSERT_EQ(handler_calls, 2);
  EXPECT_EQ(last_record.type, TLOSS);
  EXPECT_STREQ(last_record.name, "cos");
  EXPECT_EQ(last_record.first_arg, -3e9);
  EXPECT_EQ(last_record.second_arg, -3e9);
  EXPECT_EQ(Hex(Bits(last_record.retval)), Hex(0));
}

// Even and odd: a wrong octant for negative quotients would give errors of order one. The software path
// evaluates negative arguments in odd octants beyond pi/4, where its series are good to about 1e-12.
TEST_P(Trig, CosineIsEvenAndSineOdd) {
  auto sin = lib().Fn<double(double)>("sin");
  auto cos = lib().Fn<double(double)>("cos");
  const double tolerance = path() == Path::Soft ? 1e-12 : 0;
  for (double x = 0.0123; x < 100; x += 0.0917) {
    EXPECT_NEAR(sin(-x), -sin(x), tolerance) << x;
    EXPECT_NEAR(cos(-x), cos(x), tolerance) << x;
  }
}

// The software path against its formula evaluated here from the documented constants: the double
// modulus, the two nine-entry Taylor tables and the skip table, over arguments whose reduced r falls at
// both edges and inside of every skip band (frexp exponents 0 to -8 and beyond, down past the tiny
// threshold 2^-27), in every octant and with both signs. Any changed coefficient bit that a result can
// show, a shifted band or threshold, or a misread octant changes some of these bits.
TEST_P(Trig, SoftwarePathIsItsFormula) {
  if (path() != Path::Soft) GTEST_SKIP() << "the x87 kernels have no series";
  static constexpr uint64_t kSinBits[9] = {0x3CE952C77030AD4A, 0xBD6AE7F3E733B81F, 0x3DE6124613A86D09,
                                           0xBE5AE64567F544E4, 0x3EC71DE3A556C734, 0xBF2A01A01A01A01A,
                                           0x3F81111111111111, 0xBFC5555555555555, 0x3FF0000000000000};
  static constexpr uint64_t kCosBits[9] = {0x3D2AE7F3E733B81F, 0xBDA93974A8C07C9D, 0x3E21EED8EFF8D898,
                                           0xBE927E4FB7789F5C, 0x3EFA01A01A01A01A, 0xBF56C16C16C16C17,
                                           0x3FA5555555555555, 0xBFE0000000000000, 0x3FF0000000000000};
  static constexpr int kSkipped[9] = {0, 1, 2, 3, 4, 4, 5, 5, 6};
  const double m = Double(0x3FE921FB54442D18);
  auto series = [](const uint64_t (&table)[9], int skipped, double w) {
    double acc = Double(table[skipped]);
    for (int i = skipped + 1; i < 9; ++i) acc = acc * w + Double(table[i]);
    return acc;
  };
  // sin, tan, cos of x as operation 0, 1, 2; false for a tangent whose denominator is a zero.
  auto formula = [&](double x, int operation, double &result) {
    const double r0 = std::fmod(x, m);  // exact, the sign of x
    const long long n = std::llround((static_cast<long double>(x) - r0) / m);
    unsigned q = static_cast<unsigned>(n) & 7;
    if (operation == 2) q = (q + 2) & 7;
    const double r = q & 1 ? m - r0 : r0;
    int e;
    std::frexp(r, &e);
    double s = r, c = 1.0;
    if (e >= -26) {
      const int skipped = kSkipped[e > 0 ? 0 : -e > 8 ? 8 : -e];
      c = series(kCosBits, skipped, r * r);
      s = series(kSinBits, skipped, r * r) * r;
    }
    auto octant = [&](unsigned o) { const double v = (o + 1) & 2 ? c : s; return o & 4 ? -v : v; };
    result = octant(q);
    if (operation != 1) return true;
    const double denominator = octant(q + 2);
    if (denominator == 0) return false;
    result /= denominator;
    return true;
  };
  // Reduced arguments at both edges of each frexp exponent and spread over it (where the next term left
  // out or taken in would show: near the top of a band it weighs most).
  std::vector<double> edges;
  for (int e = 0; e >= -30; --e) {
    for (double r : {std::ldexp(1.0, e - 1), std::nextafter(std::ldexp(1.0, e), 0.0)}) edges.push_back(r);
    for (int i = 1; i < 48; ++i) edges.push_back(std::ldexp(1.0 + i / 48.0 - i * 1e-9, e - 1));
  }
  edges.erase(std::remove_if(edges.begin(), edges.end(), [m](double r) { return r >= m; }), edges.end());
  edges.push_back(std::nextafter(m, 0.0));
  // Negative arguments in (-2m, -m), where the series run at |x| up to pi/2 and the highest terms weigh
  // most: at each, one unit more or less in one of the coefficients 1/15! to 1/3! (sine) or 1/14! to
  // 1/2! (cosine) changes the formula's result (found by a search over the formula above).
  const uint64_t kCoefficientWitnesses[] = {
      0xBFEF31C58D07683E, 0xBFF0EB6BDBA582B0, 0xBFF173A78D6B8FBC, 0xBFF1B6D28AC4B323, 0xBFF21C76A9152442,
      0xBFF315FF66A93ED8, 0xBFF374CDA19E9D3B, 0xBFF37D67B4D06C34, 0xBFF3B1E6B2A224AC, 0xBFF3B62F40CF9946,
      0xBFF497E00B0108FC, 0xBFF4983195CEAD08, 0xBFF4CBDE1E11B0E0, 0xBFF4FC4E0224886A, 0xBFF51C45A24BB852,
      0xBFF578F2DE249DD6, 0xBFF596F6A4B7D7AC, 0xBFF60295537A6634, 0xBFF6367D0084701A, 0xBFF64941734C9F65,
      0xBFF64C7DA77CA254, 0xBFF651FA96791B0C, 0xBFF692D35EDD83D9, 0xBFF6A248FF5BDB87, 0xBFF6A7C16D35A366,
      0xBFF78078DB1D24BA, 0xBFF786C12101144C, 0xBFF78C26A072EC0C, 0xBFF7A303F28669D4, 0xBFF7CC86AB69E090,
      0xBFF7D57FDB9383EA, 0xBFF7D8763F031DB0, 0xBFF7EA88D2FA43D2, 0xBFF7F0DA2742BAA0, 0xBFF830DF603E9A80,
      0xBFF860DDAD0D47A6, 0xBFF87E40D2EAB6DC, 0xBFF8845E688AFF04, 0xBFF8A4EA81C89018, 0xBFF8A937EC83D95A,
      0xBFF8AC75320CEC24, 0xBFF8AE5D30FB9ECA, 0xBFF8C9155251443A, 0xBFF8E966A6D98837, 0xBFF8EE86C41E9D20,
      0xBFF8F165302C6072, 0xBFF8F7243CEB3D4A, 0xBFF9133DCB80E860};
  const char *names[3] = {"sin", "tan", "cos"};
  for (int operation = 0; operation < 3; ++operation) {
    auto f = lib().Fn<double(double)>(names[operation]);
    for (int k = 0; k < 12; ++k)
      for (double d : edges)
        for (double x : {k * m + d, -(k * m + d), (k + 1) * m - d, -((k + 1) * m - d), 1e6 + k * m + d}) {
          double expected;
          if (!formula(x, operation, expected)) continue;
          EXPECT_EQ(Hex(Bits(f(x))), Hex(Bits(expected))) << names[operation] << "(" << Hex(Bits(x)) << ")";
        }
    for (uint64_t x : kCoefficientWitnesses) {
      double expected;
      if (!formula(Double(x), operation, expected)) continue;
      EXPECT_EQ(Hex(Bits(f(Double(x)))), Hex(Bits(expected))) << names[operation] << "(" << Hex(x) << ")";
    }
  }
}

// The single-precision forms widen, call the double worker and round its result to float once; they
// report under the double function's name.
TEST_P(Trig, SinglePrecisionForms) {
  const bool soft = path() == Path::Soft;
  RunFloatCases(lib(), {
      {"IF@SIN", 1.0f, 0x3F576AA4},
      {"IF@COS", 1.0f, 0x3F0A5140},
      {"IF@TAN", 1.0f, 0x3FC75923},
      {"IF@SIN", -2.5f, 0xBF193578},
      {"IF@SIN", 3e9f, soft ? 0u : 0x3F7CAC5Au, soft ? ERANGE : 0, soft ? "Total loss of significance in sin\n" : ""},
  });
}

NUMERICS_INSTANTIATE_PATHS(Trig);
NUMERICS_INSTANTIATE_PATHS(TrigHandler);

}  // namespace
}  // namespace numerics_test
