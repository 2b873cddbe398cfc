// The exponential and the logarithms on both paths: true values (expected results are the functions'
// values rounded to double, except where a row says otherwise), the screening limits, and every error
// case with its message line and errno.
#include <cerrno>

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
