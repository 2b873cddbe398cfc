// The exponential and the logarithms on both paths: true values (expected results are the functions'
// values rounded to double, except where a row says otherwise), the screening limits, and every error
// case with its message line and errno.
#include <cerrno>
#include <cmath>
#include <vector>

#include "elementary_cases.h"

namespace numerics_test {
namespace {

class ExpLog : public PathTest {};

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000, kQNaN = 0x7FF8000000000000;

// One row for both paths: the expected result on the x87 path and on the software path.
struct PathCase {
  const char *name;
  uint64_t x, x87, soft;
  int error = 0;
  const char *message = "";
};

void RunPathCases(const Library &lib, Path path, std::initializer_list<PathCase> cases) {
  for (const PathCase &c : cases) {
    const DoubleCase one[] = {{c.name, c.x, path == Path::X87 ? c.x87 : c.soft, c.error, c.message}};
    RunDoubleCases(lib, one);
  }
}

TEST_P(ExpLog, Exponential) {
  for (const char *name : {"exp", "IF@DEXP"}) {
    RunPathCases(lib(), path(), {
        {name, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
        {name, 0x3CBFB49140A1644F, 0x3FF0000000000000, 0x3FF0000000000000},  // 4.4e-16: below the tiny limit
        {name, 0xBCBFB49140A1644F, 0x3FF0000000000000, 0x3FF0000000000000},
        {name, 0x3FF0000000000000, 0x4005BF0A8B145769, 0x4005BF0A8B145769},  // e
        {name, 0x3FE0000000000000, 0x3FFA61298E1E069C, 0x3FFA61298E1E069C},  // 0.5
        {name, 0x3FB999999999999A, 0x3FF1AEC7B35A00D4, 0x3FF1AEC7B35A00D4},  // 0.1: g < 1/16, one table entry
        {name, 0x4000000000000000, 0x401D8E64B8D4DDAE, 0x401D8E64B8D4DDAE},  // 2
        {name, 0x3EE4F8B588E368F1, 0x3FF0000A7C5E340E, 0x3FF0000A7C5E340E},  // 1e-5
        // The software path has no denormal results: ldexp flushes them to +0.0.
        {name, 0xC086280000000000, 0x0008BFE55DE02338, 0x0000000000000000},  // -709
        // Beyond the limit: overflow of "exp" above, +0.0 below with no report.
        {name, 0x40862E42FEFA39F0, kInf, kInf, ERANGE, "Overflow range error in exp\n"},
        {name, 0x4086300000000000, kInf, kInf, ERANGE, "Overflow range error in exp\n"},  // 710
        {name, kInf, kInf, kInf, ERANGE, "Overflow range error in exp\n"},
        {name, 0xC0862E42FEFA39F0, 0x0000000000000000, 0x0000000000000000},
        {name, 0xC086300000000000, 0x0000000000000000, 0x0000000000000000},  // -710
        {name, kNegInf, 0x0000000000000000, 0x0000000000000000},
        {name, kQNaN, kQNaN, kQNaN},  // a NaN passes through
    });
  }
}

// Just below the limit both paths stay finite. (At the limit itself, 709.782712893384, the software
// path's error carries the result past the largest double: see docs/accuracy.md.)
TEST_P(ExpLog, ExponentialBelowTheOverflowLimitIsFinite) {
  auto exp = lib().Fn<double(double)>("exp");
  for (uint64_t x : {0x40862E42FEFA39DBull /* 709.7827128933817 */, 0x40862E3D70A3D70Aull /* 709.78 */}) {
    const Outcome o = Observe([&] { EXPECT_GT(exp(Double(x)), 1.79e308) << Hex(x); });
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.error, 0);
  }
}

TEST_P(ExpLog, NaturalLogarithm) {
  for (const char *name : {"log", "IF@DLOG"}) {
    RunPathCases(lib(), path(), {
        {name, 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},  // exactly 0 on both
        {name, 0x4000000000000000, 0x3FE62E42FEFA39EF, 0x3FE62E42FEFA39EF},
        {name, 0x3FE0000000000000, 0xBFE62E42FEFA39EF, 0xBFE62E42FEFA39EF},
        {name, 0x4024000000000000, 0x40026BB1BBB55516, 0x40026BB1BBB55516},  // 10
        {name, 0x3FB999999999999A, 0xC0026BB1BBB55515, 0xC0026BB1BBB55515},  // 0.1
        {name, 0x7E37E43C8800759C, 0x4085963447F87FB5, 0x4085963447F87FB5},  // 1e300
        {name, 0x000FFFFFFFFFFFFF, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2},  // a denormal, upper half non-zero
        {name, kInf, kInf, kInf},
        {name, kQNaN, kQNaN, kQNaN},
        {name, 0x0000000000000000, kNegInf, kNegInf, ERANGE, "Argument singularity in log\n"},
        {name, 0x0000000000000001, kNegInf, kNegInf, ERANGE, "Argument singularity in log\n"},  // upper half zero
        {name, 0x8000000000000000, kNegInf, kNegInf, EDOM, "Domain error in log\n"},
        {name, 0xBFF0000000000000, kNegInf, kNegInf, EDOM, "Domain error in log\n"},
        {name, kNegInf, kNegInf, kNegInf, EDOM, "Domain error in log\n"},
    });
  }
}

TEST_P(ExpLog, CommonAndBinaryLogarithms) {
  for (const char *name : {"log10", "IF@DLOG10"}) {
    RunPathCases(lib(), path(), {
        {name, 0x408F400000000000, 0x4008000000000000, 0x4008000000000000},  // 1000 -> 3
        {name, 0x4059000000000000, 0x4000000000000000, 0x4000000000000000},  // 100 -> 2
        {name, 0x3FF0000000000000, 0x0000000000000000, 0x0000000000000000},
        {name, 0x0000000000000000, kNegInf, kNegInf, ERANGE, "Argument singularity in log10\n"},
        {name, 0xBFF0000000000000, kNegInf, kNegInf, EDOM, "Domain error in log10\n"},
    });
  }
  for (const char *name : {"log2", "IF@DLOG2"}) {
    RunPathCases(lib(), path(), {
        {name, 0x4090000000000000, 0x4024000000000000, 0x4024000000000000},  // 1024 -> 10
        {name, 0x3FE0000000000000, 0xBFF0000000000000, 0xBFF0000000000000},  // 0.5 -> -1
        {name, 0x0000000000000000, kNegInf, kNegInf, ERANGE, "Argument singularity in log2\n"},
        {name, 0xC000000000000000, kNegInf, kNegInf, EDOM, "Domain error in log2\n"},  // -2
    });
  }
}

// The screening limits, at and beside each: below the tiny limit 4.445e-16 exp is exactly 1.0, from
// it on the value is computed; up to the overflow limit 709.782712893384 it is computed, one unit
// above it is an overflow (+0.0 without a report for the negative side).
TEST_P(ExpLog, ExponentialAtAndBesideItsLimits) {
  const uint64_t tiny = Bits(4.445e-16), limit = Bits(709.782712893384);
  EXPECT_EQ(tiny, 0x3CC003C9F368CB40u);
  EXPECT_EQ(limit, 0x40862E42FEFA39EFu);
  const bool soft = path() == Path::Soft;
  RunPathCases(lib(), path(), {
      {"exp", tiny - 1, 0x3FF0000000000000, 0x3FF0000000000000},
      {"exp", tiny, 0x3FF0000000000002, 0x3FF0000000000002},  // 1 + 4.445e-16 rounds to 1 + 2 ulps
      {"exp", tiny | 1ull << 63, 0x3FEFFFFFFFFFFFFC, 0x3FEFFFFFFFFFFFFC},
      {"exp", (tiny - 1) | 1ull << 63, 0x3FF0000000000000, 0x3FF0000000000000},
      // The software path has no subnormal results.
      {"exp", limit | 1ull << 63, 0x000400000000001B, soft ? 0u : 0x000400000000001Bu},
      {"exp", (limit + 1) | 1ull << 63, 0x0000000000000000, 0x0000000000000000},
      {"exp", limit + 1, kInf, kInf, ERANGE, "Overflow range error in exp\n"},
  });
}

// The software exponential and logarithm against their formulas evaluated here from the documented
// constants (the limits, log2 e, the rational 2^g and its table of roots of two, sqrt(1/2), the two
// tables of the logarithm and ln 2 in two parts), over arguments that reach every sixteenth m of the
// exponential with both signs of y, and mantissas at and beside sqrt(1/2) for many exponents. log10
// and log2 are the path's logarithm times log10(e) and log2(e) on both paths.
TEST_P(ExpLog, SoftwarePathIsItsFormula) {
  const double log2e = 1.4426950408889634, log10e = 0.4342944819032518;
  auto log = lib().Fn<double(double)>("IF@DLOG");
  auto log10 = lib().Fn<double(double)>("log10");
  auto log2 = lib().Fn<double(double)>("log2");
  auto exp = lib().Fn<double(double)>("IF@DEXP");
  std::vector<double> logs;
  for (int e = -1020; e <= 1020; e += 7) {
    const double half = 0.7071067811865476;
    for (double m : {half, std::nextafter(half, 0.0), std::nextafter(half, 1.0), 0.5, std::nextafter(1.0, 0.0),
                     0.6180339887498949, 0.8125, 0.9999})
      logs.push_back(std::ldexp(m, e));
  }
  for (int i = 1; i < 4000; ++i) logs.push_back(0.5 + i * 0.000375 + i * 1e-9);  // around 1, both sides
  // Arguments at which one unit more or less in one of the logarithm's coefficients or in the low part
  // of ln 2 changes the formula's result (found by a search over the formula below).
  for (uint64_t x : {0x0AEA637286108BC9ull, 0x166667C8060AE67Cull, 0x2E3023726451EC06ull, 0x3FE490224FE7AB9Aull,
                     0x3FE54B2A1F733923ull, 0x3FE696A892E24949ull, 0x3FE6DE510635D9CCull, 0x3FE726D4B59DE7E2ull,
                     0x3FE7B212B2B64068ull, 0x3FE7D6AAD5C7C508ull, 0x3FE856B871B07F2Dull, 0x3FE8AC0CD6ACBB72ull,
                     0x3FE94CE70DD30DC7ull, 0x3FF4009B4AAC63C2ull, 0x3FF41213D25A3D86ull, 0x3FF4A9FCFC75F322ull,
                     0x3FF51306E0300F1Cull, 0x3FF550F710EDA4E8ull, 0x3FF68643E2F7E8B6ull, 0x3FF69DFB6D43C424ull,
                     0x3FF6B6192C7276FEull, 0x3FF6F1F506F987D2ull, 0x3FF6F7B22E56D0DEull, 0x3FF750309AB24631ull,
                     0x3FF78C307A845B19ull, 0x3FF7B94A5DEAABF4ull, 0x3FF7D3ADFFB22C60ull, 0x3FF7E7DAFE1FF312ull,
                     0x3FF7EDD2DA2C7EB7ull, 0x3FF94A8EA8710A23ull, 0x45453710A2604B1Cull})
    logs.push_back(Double(x));
  for (double x : logs) {
    SCOPED_TRACE(Hex(Bits(x)));
    EXPECT_EQ(Hex(Bits(log10(x))), Hex(Bits(log(x) * log10e)));
    EXPECT_EQ(Hex(Bits(log2(x))), Hex(Bits(log(x) * log2e)));
  }
  if (path() != Path::Soft) return;

  for (double x : logs) {
    int e;
    const double m = std::frexp(x, &e);
    double zn, zd;
    if (m > 0.7071067811865476) {
      zn = (m - 0.5) - 0.5;
      zd = m * 0.5 + 0.5;
    } else {
      e = e - 1;
      zn = m - 0.5;
      zd = zn * 0.5 + 0.5;
    }
    const double z = zn / zd, w = z * z;
    const double a = (-0.7895611288749126 * w + 16.383943563021536) * w - 64.12494342374558;
    const double b = ((w - 35.66797773903465) * w + 312.03222091924533) * w - 769.4993210849487;
    const double r = z + z * w * a / b;
    const double expected = e == 0 ? r : (e * -0.00021219444005469057 + r) + e * 0.693359375;
    EXPECT_EQ(Hex(Bits(log(x))), Hex(Bits(expected))) << "log(" << Hex(Bits(x)) << ")";
  }

  const double roots[4] = {1.0442737824274138, 1.0905077326652577, 1.189207115002721, 1.4142135623730951};
  std::vector<double> exps;
  for (int i = -8000; i <= 8000; ++i) exps.push_back(i * 0.0885 + 0.0001 * (i % 7));  // -708 to 708
  for (uint64_t x : {0x407DD7BAB4ECA000ull, 0x407420A680816712ull, 0x406D2CF6D8A18120ull,
                     0xC0752842C25045C8ull})
    exps.push_back(Double(x));  // where p1's last bit shows
  for (int e = -53; e <= 9; ++e) exps.insert(exps.end(), {std::ldexp(1.0, e), -std::ldexp(1.0, e)});
  for (double x : exps) {
    const double y = x * log2e;
    double whole;
    double f = std::modf(std::fabs(y), &whole);
    int n = static_cast<int>(whole);
    if (y < 0) {
      n = -n;
      if (f != 0) {
        f = 1.0 - f;
        n = n - 1;
      }
    }
    double sixteenths = 0, g = f;
    if (f != 0) g = std::ldexp(std::modf(std::ldexp(f, 4), &sixteenths), -4);
    const int m = static_cast<int>(sixteenths);
    const double w = g * g, q = w + 20.813771196523035;
    const double p = g * (0.057761135831801924 * w + 7.213503410844819);
    double r = (q + p) / (q - p);
    for (int k = 0; k < 4; ++k)
      if (m & (1 << k)) r *= roots[k];
    const double expected = std::fabs(x) < 4.445e-16 ? 1.0 : std::ldexp(r, n);
    EXPECT_EQ(Hex(Bits(exp(x))), Hex(Bits(expected))) << "exp(" << Hex(Bits(x)) << ")";
  }
}

// The single-precision forms widen, call the double worker and narrow its result once; they report
// under the double function's name.
TEST_P(ExpLog, SinglePrecisionForms) {
  const struct {
    const char *name;
    float x;
    uint32_t expected;
    int error;
    const char *message;
  } cases[] = {
      {"IF@EXP", 1.0f, 0x402DF854, 0, ""},           // e rounded to float
      {"IF@EXP", 100.0f, 0x7F800000, 0, ""},         // 2.7e43: finite in double, infinite as float
      {"IF@EXP", 1000.0f, 0x7F800000, ERANGE, "Overflow range error in exp\n"},
      {"IF@LOG", 2.0f, 0x3F317218, 0, ""},
      {"IF@LOG", -1.0f, 0xFF800000, EDOM, "Domain error in log\n"},
      {"IF@LOG10", 1000.0f, 0x40400000, 0, ""},
      {"IF@LOG10", 0.0f, 0xFF800000, ERANGE, "Argument singularity in log10\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
    float result = 0;
    const Outcome o = Observe([&] { result = lib().Fn<float(float)>(c.name)(c.x); });
    EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.message, c.message);
  }
}

NUMERICS_INSTANTIATE_PATHS(ExpLog);

}  // namespace
}  // namespace numerics_test
