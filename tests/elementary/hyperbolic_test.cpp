// Hyperbolic functions and their inverses on both paths and builds: the cut-offs (small arguments,
// tanh's saturation, the conservative overflow limit of cosh and sinh), the reports, the symmetry of
// asinh, and the second names IF@DACOSH, IF@DASINH, IF@DATANH. Values are the functions' results on each
// path (they inherit the exponential's and the logarithm's), within a few units of the true values.
#include <cerrno>
#include <cmath>
#include <vector>

#include "path_cases.h"

namespace numerics_test {
namespace {

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;

class Hyperbolic : public PathTest {};

TEST_P(Hyperbolic, Cosine) {
  constexpr const char *kOverflow = "Overflow range error in cosh\n";
  RunPathCases(lib(), path(), {
      {"cosh", 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
      {"cosh", 0x8000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
      {"cosh", 0x3E112E0BE826D695, 0x3FF0000000000000, 0x3FF0000000000000},  // 1e-9: exactly 1
      {"cosh", 0x3E50000000000001, 0x3FF0000000000000, 0x3FF0000000000000},  // the small limit itself
      {"cosh", 0x3EE4F8B588E368F1, 0x3FF0000000036F9C, 0x3FF0000000036F9C},  // 1e-5
      {"cosh", 0x3FE0000000000000, 0x3FF20AC1862AE8D0, 0x3FF20AC1862AE8D0},  // 0.5
      {"cosh", 0x3FF0000000000000, 0x3FF8B07551D9F550, 0x3FF8B07551D9F550},  // 1
      {"cosh", 0xBFF0000000000000, 0x3FF8B07551D9F550, 0x3FF8B07551D9F551},  // -1
      {"cosh", 0x4024000000000000, 0x40C5829DD053712E, 0x40C5829DD0537131},  // 10
      {"cosh", 0xC03E000000000000, 0x429370470AEC28EC, 0x429370470AEC28E5},  // -30
      {"cosh", 0x4086280000000000, 0x7FCD422D2BE5DC9B, 0x7FCD422D2BE5DCF8},  // 709
      // Beyond ln of the largest double: an overflow report, though cosh(710) = 1.117e308 is finite.
      {"cosh", 0x40862E42FEFA39F0, kInf, kInf, ERANGE, kOverflow},
      {"cosh", 0x4086300000000000, kInf, kInf, ERANGE, kOverflow},
      {"cosh", 0xC086300000000000, kInf, kInf, ERANGE, kOverflow},
      {"cosh", kNegInf, kInf, kInf, ERANGE, kOverflow},
  });
}

TEST_P(Hyperbolic, Sine) {
  constexpr const char *kOverflow = "Overflow range error in sinh\n";
  RunPathCases(lib(), path(), {
      {"sinh", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"sinh", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"sinh", 0x3E112E0BE826D695, 0x3E112E0BE826D695, 0x3E112E0BE826D695},  // 1e-9: x itself
      {"sinh", 0xBE112E0BE826D695, 0xBE112E0BE826D695, 0xBE112E0BE826D695},
      {"sinh", 0x3E50000000000001, 0x3E50000000000001, 0x3E50000000000001},
      // 1e-5: e - 1/e cancels; the digits lost are the formula's known limit.
      {"sinh", 0x3EE4F8B588E368F1, 0x3EE4F8B588E40000, 0x3EE4F8B588E40000},
      {"sinh", 0x3FE0000000000000, 0x3FE0ACD00FE63B97, 0x3FE0ACD00FE63B97},  // 0.5
      {"sinh", 0x3FF0000000000000, 0x3FF2CD9FC44EB982, 0x3FF2CD9FC44EB982},  // 1
      {"sinh", 0xBFF0000000000000, 0xBFF2CD9FC44EB982, 0xBFF2CD9FC44EB983},  // -1
      {"sinh", 0x4024000000000000, 0x40C5829DCED69992, 0x40C5829DCED69995},  // 10
      {"sinh", 0xC03E000000000000, 0xC29370470AEC28EC, 0xC29370470AEC28E5},  // -30
      {"sinh", 0x4086300000000000, kInf, kInf, ERANGE, kOverflow},        // 710
      {"sinh", 0xC086300000000000, kNegInf, kNegInf, ERANGE, kOverflow},  // -710: -HUGE_VAL
  });
}

TEST_P(Hyperbolic, Tangent) {
  RunPathCases(lib(), path(), {
      {"tanh", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"tanh", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
      {"tanh", 0x3E112E0BE826D695, 0x3E112E0BE826D695, 0x3E112E0BE826D695},  // 1e-9
      {"tanh", 0x3FE0000000000000, 0x3FDD9353D7568AF3, 0x3FDD9353D7568AF3},  // 0.5
      {"tanh", 0xBFE0000000000000, 0xBFDD9353D7568AF3, 0xBFDD9353D7568AF3},
      {"tanh", 0x3FF0000000000000, 0x3FE85EFAB514F394, 0x3FE85EFAB514F395},  // 1
      {"tanh", 0x4024000000000000, 0x3FEFFFFFFDC96F35, 0x3FEFFFFFFDC96F35},  // 10
      {"tanh", 0x4050000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // 64: saturated
      {"tanh", 0xC059000000000000, 0xBFF0000000000000, 0xBFF0000000000000},  // -100
      {"tanh", 0x7FE1CCF385EBC8A0, 0x3FF0000000000000, 0x3FF0000000000000},  // 1e308: no exponential
      {"tanh", kNegInf, 0xBFF0000000000000, 0xBFF0000000000000},
  });
}

TEST_P(Hyperbolic, Inverses) {
  constexpr const char *kAcosh = "Domain error in acosh\n", *kAtanh = "Domain error in atanh\n";
  RunPathCases(lib(), path(), {
      {"acosh", 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},  // 1
      {"acosh", 0x3FF8000000000000, 0x3FEECC2CAEC5160A, 0x3FEECC2CAEC5160A},  // 1.5
      {"acosh", 0x4024000000000000, 0x4007F21ED1CE05D4, 0x4007F21ED1CE05D4},  // 10
      {"acosh", 0x4202A05F20000000, 0x4037B810429A7C2A, 0x4037B810429A7C2A},  // 1e10
      // From 2^512 on x*x overflows: ln(x) + ln 2, finite and without a report, on both paths.
      {"acosh", 0x5FEFFFFFFFFFFFFF, 0x4076395A2079B70C, 0x4076395A2079B70C},  // below 2^512: the formula
      {"acosh", 0x5FF0000000000000, 0x4076395A2079B70C, 0x4076395A2079B70C},  // 2^512: 355.58450362725193
      {"acosh", 0x6974E718D7D7625A, 0x407CD35CD6CAD20F, 0x407CD35CD6CAD20F},  // 1e200: 461.21016577936911
      {"acosh", 0x7FEFFFFFFFFFFFFF, 0x408633CE8FB9F87D, 0x408633CE8FB9F87D},  // the largest double
      {"acosh", kInf, kInf, kInf},
      {"acosh", 0x3FE0000000000000, kNegInf, kNegInf, EDOM, kAcosh},          // 0.5
      {"acosh", 0x3FEFFFFFFFFFFFFF, kNegInf, kNegInf, EDOM, kAcosh},
      {"acosh", 0x8000000000000000, kNegInf, kNegInf, EDOM, kAcosh},
      {"asinh", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"asinh", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},  // -asinh(+0.0)
      {"asinh", 0x3FE0000000000000, 0x3FDECC2CAEC5160A, 0x3FDECC2CAEC5160A},  // 0.5
      {"asinh", 0xBFE0000000000000, 0xBFDECC2CAEC5160A, 0xBFDECC2CAEC5160A},
      {"asinh", 0x4024000000000000, 0x4007FC5C506D2BDB, 0x4007FC5C506D2BDB},  // 10
      // -1e8: x*x + 1 rounds to x*x, so the formula alone would cancel to zero; -asinh(1e8) instead.
      {"asinh", 0xC197D78400000000, 0xC0331D23D3AD26E5, 0xC0331D23D3AD26E5},  // -19.113827924512311
      {"asinh", 0x4197D78400000000, 0x40331D23D3AD26E5, 0x40331D23D3AD26E5},
      {"asinh", 0xC202A05F20000000, 0xC037B810429A7C2A, 0xC037B810429A7C2A},  // -1e10
      {"asinh", 0x5FEFFFFFFFFFFFFF, 0x4076395A2079B70C, 0x4076395A2079B70C},  // below 2^512: the formula
      {"asinh", 0x5FF0000000000000, 0x4076395A2079B70C, 0x4076395A2079B70C},  // 2^512: ln(x) + ln 2
      {"asinh", 0xDFF0000000000000, 0xC076395A2079B70C, 0xC076395A2079B70C},  // -2^512: the reflection
      {"asinh", 0x6974E718D7D7625A, 0x407CD35CD6CAD20F, 0x407CD35CD6CAD20F},  // 1e200
      {"asinh", 0xE974E718D7D7625A, 0xC07CD35CD6CAD20F, 0xC07CD35CD6CAD20F},  // -1e200
      {"asinh", 0xFFEFFFFFFFFFFFFF, 0xC08633CE8FB9F87D, 0xC08633CE8FB9F87D},  // -the largest double
      {"asinh", kInf, kInf, kInf},
      {"atanh", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"atanh", 0x3FE0000000000000, 0x3FE193EA7AAD030B, 0x3FE193EA7AAD030B},  // 0.5: ln(3)/2
      {"atanh", 0xBFE0000000000000, 0xBFE193EA7AAD030B, 0xBFE193EA7AAD030B},
      {"atanh", 0x3FECCCCCCCCCCCCD, 0x3FF78E360604B32D, 0x3FF78E360604B32D},  // 0.9
      {"atanh", 0x3FEFFFFFFFFFFFFF, 0x4032B708872320E2, 0x4032B708872320E2},
      {"atanh", 0x3FF0000000000000, kNegInf, kNegInf, EDOM, kAtanh},
      {"atanh", 0xBFF0000000000000, kNegInf, kNegInf, EDOM, kAtanh},
      {"atanh", 0x4000000000000000, kNegInf, kNegInf, EDOM, kAtanh},
  });
}

// cosh, sinh, tanh and atanh against their formulas on the path's own exponential and logarithm, at
// and beside each cut-off (the small-argument limit one unit above 2^-26, tanh's 64, the overflow limit
// ln of the largest double) and across the range, both signs.
TEST_P(Hyperbolic, EachFunctionIsItsFormulaOnThePathsWorkers) {
  auto exp = lib().Fn<double(double)>("IF@DEXP");
  auto log = lib().Fn<double(double)>("IF@DLOG");
  auto cosh = lib().Fn<double(double)>("cosh");
  auto sinh = lib().Fn<double(double)>("sinh");
  auto tanh = lib().Fn<double(double)>("tanh");
  auto atanh = lib().Fn<double(double)>("atanh");
  const double small = 1.490116119384766e-08, limit = 709.782712893384;
  std::vector<double> args = {std::nextafter(small, 0.0), small, std::nextafter(small, 1.0),
                              std::nextafter(std::nextafter(small, 1.0), 1.0),
                              2 * small, std::nextafter(64.0, 0.0), 64.0, std::nextafter(limit, 0.0), limit};
  for (int i = 1; i < 2000; ++i) args.push_back(i * i * 1.77e-4 + i * 1e-7);  // to 708
  for (int e = -26; e < 0; ++e) args.push_back(std::ldexp(1.2345, e));
  for (double a : args)
    for (double x : {a, -a}) {
      SCOPED_TRACE(Hex(Bits(x)));
      const double e = exp(x);
      EXPECT_EQ(Hex(Bits(cosh(x))), Hex(Bits(a > small ? (e + 1.0 / e) * 0.5 : 1.0)));
      EXPECT_EQ(Hex(Bits(sinh(x))), Hex(Bits(a > small ? (e - 1.0 / e) * 0.5 : x)));
      const double t = a >= 64.0    ? (x < 0 ? -1.0 : 1.0)
                       : a <= small ? x
                                    : (1.0 - exp(-2.0 * x)) / (1.0 + exp(-2.0 * x));
      EXPECT_EQ(Hex(Bits(tanh(x))), Hex(Bits(t)));
      if (a < 1.0) {
        EXPECT_EQ(Hex(Bits(atanh(x))), Hex(Bits(0.5 * log((1.0 + x) / (1.0 - x)))));
      }
    }
}

TEST_P(Hyperbolic, SinglePrecisionForms) {
  RunFloatCases(lib(), {
      {"IF@COSH", 1.0f, 0x3FC583AB},
      {"IF@SINH", -1.0f, 0xBF966CFE},
      {"IF@TANH", 0.5f, 0x3EEC9A9F},
      {"IF@COSH", 100.0f, 0x7F800000},  // finite in double, infinite as float
      {"IF@COSH", 710.0f, 0x7F800000, ERANGE, "Overflow range error in cosh\n"},
      {"IF@SINH", -710.0f, 0xFF800000, ERANGE, "Overflow range error in sinh\n"},
  });
}

NUMERICS_INSTANTIATE_PATHS(Hyperbolic);

}  // namespace
}  // namespace numerics_test
