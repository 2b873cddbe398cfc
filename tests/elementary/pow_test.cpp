// The powers on both paths and builds: the general power's special cases in their order, integral
// exponents by repeated squaring, the range screen (overflow reports, silent underflow with ERANGE), the
// integer-exponent loops with n = -2^31, 32-bit wrapping integer powers and the real-to-real screen.
#include <cerrno>
#include <climits>
#include <cmath>

#include "path_cases.h"

namespace numerics_test {
namespace {

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000;

class Pow : public PathTest {};

constexpr const char *kPowDomain = "Domain error in pow\n";
constexpr const char *kPowOverflow = "Overflow range error in pow\n";

TEST_P(Pow, ZeroBase) {
  RunPathCases2(lib(), path(), {
      {"pow", 0x0000000000000000, 0x4000000000000000, 0x0000000000000000, 0x0000000000000000},  // 0^2: x itself
      {"pow", 0x0000000000000000, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000, EDOM, kPowDomain},
      {"pow", 0x0000000000000000, 0xBFF0000000000000, kInf, kInf, EDOM, kPowDomain},  // 0^-1
      {"pow", 0x0000000000000000, 0x8000000000000000, kInf, kInf, EDOM, kPowDomain},  // 0^-0 counts as negative
      // The smallest denormal's upper half is zero: a zero base, returned unchanged for y > 0.
      {"pow", 0x0000000000000001, 0x4000000000000000, 0x0000000000000001, 0x0000000000000001},
      {"pow", 0x0000000000000001, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000, EDOM, kPowDomain},
  });
}

TEST_P(Pow, NegativeBase) {
  RunPathCases2(lib(), path(), {
      {"pow", 0xC020000000000000, 0x3FD5555555555555, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},  // (-8)^(1/3)
      {"pow", 0xC000000000000000, 0x4008000000000000, 0xC020000000000000, 0xC020000000000000},  // (-2)^3 = -8
      {"pow", 0xC000000000000000, 0x4000000000000000, 0x4010000000000000, 0x4010000000000000},  // (-2)^2 = 4
      {"pow", 0xC014000000000000, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // (-5)^0 = 1
      // Beyond 32 bits the exponential serves; the sign still follows the exponent's parity.
      {"pow", 0xBFF0000000000000, 0x41E0000000200000, 0xBFF0000000000000, 0xBFF0000000000000},  // (-1)^(2^31 + 1)
      {"pow", 0xBFF0000000000000, 0xC1E0000000200000, 0xBFF0000000000000, 0xBFF0000000000000},  // (-1)^-(2^31 + 1)
      {"pow", 0xBFF0000000000000, 0x41F0000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // (-1)^(2^32)
      {"pow", 0xBFF0000000000000, 0xC1E0000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // (-1)^(-2^31)
      // -0.0 counts as negative: it is negated and its logarithm reports a singularity; then the range
      // screen gives +0.0 with ERANGE for y > 0 and an overflow for y < 0.
      {"pow", 0x8000000000000000, 0x4000000000000000, 0x0000000000000000, 0x0000000000000000, ERANGE,
       "Argument singularity in log\n"},
      {"pow", 0x8000000000000000, 0xBFF0000000000000, kNegInf, kNegInf, ERANGE,
       "Argument singularity in log\nOverflow range error in pow\n"},
  });
}

TEST_P(Pow, IntegralExponentsBySquaring) {
  RunPathCases2(lib(), path(), {
      {"pow", 0x4000000000000000, 0xC000000000000000, 0x3FD0000000000000, 0x3FD0000000000000},  // 2^-2 = 0.25
      {"pow", 0x4000000000000000, 0x4024000000000000, 0x4090000000000000, 0x4090000000000000},  // 2^10 = 1024
      {"pow", 0x4008000000000000, 0xC008000000000000, 0x3FA2F684BDA12F68, 0x3FA2F684BDA12F68},  // (1/3)^3
      {"pow", 0x400D99999999999A, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // 3.7^0
      {"pow", 0x7E37E43C8800759C, 0x0000000000000000, 0x3FF0000000000000, 0x3FF0000000000000},  // 1e300^0
      {"pow", 0x3FF0000000000000, 0x7E37E43C8800759C, 0x3FF0000000000000, 0x3FF0000000000000},  // 1^1e300
  });
}

TEST_P(Pow, ExponentialPath) {
  RunPathCases2(lib(), path(), {
      {"pow", 0x4000000000000000, 0x3FE0000000000000, 0x3FF6A09E667F3BCC, 0x3FF6A09E667F3BCD},  // 2^0.5
      {"pow", 0x4024000000000000, 0x3FD3333333333333, 0x3FFFEC982D5BB8B0, 0x3FFFEC982D5BB8AF},  // 10^0.3
      {"pow", 0x3FE0000000000000, 0xC00A000000000000, 0x402306FE0A31B714, 0x402306FE0A31B714},  // 0.5^-3.25
      // (1 + 2^-40)^(2^40): integral but beyond 32 bits, so e^(y ln x), close to e.
      {"pow", 0x3FF0000000001000, 0x4270000000000000, 0x4005BF0A8B144C8A, 0x4005BF0A8B144C87},
      // 2^-1023.5: inside the range screen; the exponential underflows (to +0.0 in software, to a
      // denormal on the x87) without any report or errno.
      {"pow", 0x4000000000000000, 0xC08FFC0000000000, 0x0005A827999FCEED, 0x0000000000000000},
  });
}

TEST_P(Pow, OutOfRange) {
  RunPathCases2(lib(), path(), {
      {"pow", 0xC024000000000000, 0x4079000000000000, kInf, kInf, ERANGE, kPowOverflow},        // (-10)^400
      {"pow", 0xC024000000000000, 0x4079100000000000, kNegInf, kNegInf, ERANGE, kPowOverflow},  // (-10)^401
      {"pow", 0x4000000000000000, 0x4270000000000000, kInf, kInf, ERANGE, kPowOverflow},        // 2^(2^40)
      // L = 1024 ln 2 may round to the limit itself and pass the screen; the power that then comes out
      // infinite from finite operands gets the same report, with the sign of the true result.
      {"pow", 0x4000000000000000, 0x4090000000000000, kInf, kInf, ERANGE, kPowOverflow},        // 2^1024
      {"pow", 0xC000000000000000, 0x4090000000000000, kInf, kInf, ERANGE, kPowOverflow},        // (-2)^1024
      {"pow", 0xC000000000000000, 0x4090040000000000, kNegInf, kNegInf, ERANGE, kPowOverflow},  // (-2)^1025
      {"pow", 0x3FE0000000000000, 0xC090000000000000, kInf, kInf, ERANGE, kPowOverflow},        // 0.5^-1024
      {"pow", 0x7FEFFFFFFFFFFFFF, 0x4000000000000000, kInf, kInf, ERANGE, kPowOverflow},        // DBL_MAX^2
      // Below the range: +0.0 and ERANGE, no message, whatever the sign of the true result.
      {"pow", 0x4024000000000000, 0xC079000000000000, 0x0000000000000000, 0x0000000000000000, ERANGE},  // 10^-400
      {"pow", 0xC024000000000000, 0xC079100000000000, 0x0000000000000000, 0x0000000000000000, ERANGE},  // (-10)^-401
  });
}

// A base of magnitude 1 to an infinite power is 1.0 (L would be 0 * infinity, a NaN), through every
// entry that reaches the general power; a NaN exponent stays a NaN.
TEST_P(Pow, MagnitudeOneToAnInfinitePower) {
  RunPathCases2(lib(), path(), {
      {"pow", 0x3FF0000000000000, kInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"pow", 0x3FF0000000000000, kNegInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"pow", 0xBFF0000000000000, kInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"pow", 0xBFF0000000000000, kNegInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"pow", 0x3FF0000000000000, 0x7FF8000000000000, kAnyNaN, kAnyNaN},
      // Other bases to an infinite power: the range screen as before.
      {"pow", 0x4000000000000000, kInf, kInf, kInf, ERANGE, kPowOverflow},
      {"pow", 0x4000000000000000, kNegInf, 0x0000000000000000, 0x0000000000000000, ERANGE},
  });
  RunPathCases2(lib(), path(), {
      {"IF@PowRR", 0x3FF0000000000000, kInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"IF@PowRR", 0x3FF0000000000000, kNegInf, 0x3FF0000000000000, 0x3FF0000000000000},
      {"IF@PowRR", 0xBFF0000000000000, kInf, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
  }, false);
  auto powf = lib().Fn<float(float, float)>("IF@POW");
  const float inf = __builtin_inff();
  for (float x : {1.0f, -1.0f})
    for (float y : {inf, -inf}) {
      const Outcome o = Observe([&] { EXPECT_EQ(Hex(Bits(powf(x, y))), Hex(0x3F800000)) << x << ", " << y; });
      EXPECT_EQ(o.error, 0);
      EXPECT_EQ(o.message, "");
    }
}

// The range screen at the limit itself and one unit beyond: with ln x exactly 1 on the path, L = y, so
// y = +-709.782712893384 is still in range (the path's exponential of L; pow reports only when that is
// infinite, as the software exponential's is) and the next double out is the overflow report or the
// silent +0.0 with ERANGE.
TEST_P(Pow, RangeScreenAtTheLimit) {
  const double e = 2.718281828459045;
  ASSERT_EQ(lib().Fn<double(double)>("IF@DLOG")(e), 1.0);
  auto exp = lib().Fn<double(double)>("IF@DEXP");
  auto pow = lib().Fn<double(double, double)>("pow");
  const double limit = 709.782712893384, beyond = std::nextafter(limit, INFINITY);
  for (double y : {limit, -limit}) {
    double want = exp(y), got = 0;
    const Outcome o = Observe([&] { got = pow(e, y); });
    EXPECT_EQ(Hex(Bits(got)), Hex(Bits(want))) << y;
    if (std::isinf(want))
      EXPECT_EQ(o.message, kPowOverflow) << y;
    else
      EXPECT_EQ(o.message.find("in pow"), std::string::npos) << y;
  }
  double got = 0;
  Outcome o = Observe([&] { got = pow(e, beyond); });
  EXPECT_EQ(Hex(Bits(got)), Hex(kInf));
  EXPECT_EQ(o.message, kPowOverflow);
  o = Observe([&] { got = pow(e, -beyond); });
  EXPECT_EQ(Hex(Bits(got)), Hex(0));
  EXPECT_EQ(o.error, ERANGE);
  EXPECT_EQ(o.message, "");
}

int AcceptWithHugeResult(MathExceptionRecord *r) {
  ++handler_calls;
  r->retval = 1e300;
  return 1;
}
int AcceptWithSeven(MathExceptionRecord *r) {
  ++handler_calls;
  r->retval = 7.9;
  return 1;
}

class PowHandler : public Pow {
 protected:
  PowHandler() { handler_calls = 0; }
  ~PowHandler() override { Install(nullptr); }
  void Install(MathHandler h) const { lib().Fn<void(MathHandler)>("_set_matherr")(h); }
};

// The underflow sets ERANGE without the handler; the overflow's record carries the base with its sign
// removed and the exponent.
TEST_P(PowHandler, UnderflowBypassesTheHandlerAndOverflowReportsTheMagnitude) {
  Install(&AcceptAndRecord);
  auto pow = lib().Fn<double(double, double)>("pow");
  Outcome o = Observe([&] { EXPECT_EQ(Bits(pow(-10.0, -401.0)), 0u); });
  EXPECT_EQ(o.error, ERANGE);
  EXPECT_EQ(handler_calls, 0);

  o = Observe([&] { EXPECT_EQ(Hex(Bits(pow(-10.0, 401.0))), Hex(kNegInf)); });
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(o.message, "");
  ASSERT_EQ(handler_calls, 1);
  EXPECT_EQ(last_record.type, OVERFLOW);
  EXPECT_STREQ(last_record.name, "pow");
  EXPECT_EQ(last_record.first_arg, 10.0);
  EXPECT_EQ(last_record.second_arg, 401.0);
}

// Squaring loop: a zero base (upper half zero) to a power n <= 0 is a domain error of "dpowi"; no range
// checks otherwise; n = -2^31 gives the true power (1/x)^(2^31).
struct IntegerExponentCase {
  uint64_t x;
  int n;
  uint64_t expected;
  int error = 0;
  const char *message = "";
};

constexpr IntegerExponentCase kSquaringLoop[] = {
    {0x0000000000000000, -2, 0x0000000000000000, EDOM, "Domain error in dpowi\n"},
    {0x0000000000000000, 0, 0x0000000000000000, EDOM, "Domain error in dpowi\n"},
    {0x00000000000007E8, -1, 0x0000000000000000, EDOM, "Domain error in dpowi\n"},  // 1e-320: upper half zero
    {0x0000000000000000, 3, 0x0000000000000000},
    {0x8000000000000000, 2, 0x0000000000000000},  // -0.0 is not zero here: (-0)^2 = +0
    {0x4000000000000000, -3, 0x3FC0000000000000},  // 0.125
    {0x4008000000000000, 5, 0x406E600000000000},   // 243
    {0xC000000000000000, 3, 0xC020000000000000},   // -8
    {0x4000000000000000, 1024, kInf},              // overflows silently
    {0x4000000000000000, -1080, 0x0000000000000000},  // underflows silently
    {0x3FF0000000000000, INT_MIN, 0x3FF0000000000000},
    {0xBFF0000000000000, INT_MIN, 0x3FF0000000000000},  // (-1)^(-2^31) = 1: even
    {0x3FE0000000000000, INT_MIN, kInf},                // 2^(2^31)
    {0x4000000000000000, INT_MIN, 0x0000000000000000},  // 2^-(2^31)
    {0xBFF0000000000000, INT_MAX, 0xBFF0000000000000},
};

void RunIntegerExponentCases(const Library &lib, const char *name) {
  auto f = lib.Fn<double(double, int)>(name);
  for (const IntegerExponentCase &c : kSquaringLoop) {
    SCOPED_TRACE(std::string(name) + "(" + Hex(c.x) + ", " + std::to_string(c.n) + ")");
    double result = 0;
    const Outcome o = Observe([&] { result = f(Double(c.x), c.n); });
    EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.message, c.message);
  }
}

TEST_P(Pow, SquaringLoopWhateverThePath) { RunIntegerExponentCases(lib(), "IF@PowXI"); }

// Negative integral exponents take the reciprocal first and square it: (1/x)^|n|, which for bases such
// as 10 and 0.1 differs in the last bits from 1/(x^|n|). Every entry that squares (IF@PowXI, IF@DPOWI
// and IF@PowRI, pow and IF@DPOW while y*ln x is in range) against that order computed here, for
// exponents 1 to 300 of both signs.
TEST_P(Pow, NegativeExponentsSquareTheReciprocal) {
  auto power = [](double x, int n) {
    if (n < 0) {
      x = 1.0 / x;
      n = -n;
    }
    double r = 1.0;
    for (; n != 0; n >>= 1, x *= x)
      if (n & 1) r *= x;
    return r;
  };
  auto log = lib().Fn<double(double)>("IF@DLOG");
  int differ = 0;
  for (double x : {10.0, 0.1, 3.0, 1.1, -7.0})
    for (int n = -300; n <= 300; ++n) {
      const double expected = power(x, n);
      differ += n < 0 && Bits(expected) != Bits(1.0 / power(x, -n));
      for (const char *name : {"IF@PowXI", "IF@DPOWI", "IF@PowRI"})
        EXPECT_EQ(Hex(Bits(lib().Fn<double(double, int)>(name)(x, n))), Hex(Bits(expected)))
            << name << "(" << x << ", " << n << ")";
      if (std::fabs(log(std::fabs(x)) * n) > 709.782712893384) continue;
      for (const char *name : {"pow", "IF@DPOW"})
        EXPECT_EQ(Hex(Bits(lib().Fn<double(double, double)>(name)(x, n))), Hex(Bits(expected)))
            << name << "(" << x << ", " << n << ")";
    }
  EXPECT_GT(differ, 100);  // the two orders do differ for these bases
}

// IF@DPOWI (and its second name IF@PowRI): the squaring loop without an x87, IF@DPOW(x, n) with one.
TEST_P(Pow, RealToIntegerFollowsThePath) {
  for (const char *name : {"IF@DPOWI", "IF@PowRI"}) {
    if (path() == Path::Soft) {
      RunIntegerExponentCases(lib(), name);
      continue;
    }
    auto f = lib().Fn<double(double, int)>(name);
    auto pow = lib().Fn<double(double, double)>("pow");
    for (const IntegerExponentCase &c : kSquaringLoop) {
      SCOPED_TRACE(std::string(name) + "(" + Hex(c.x) + ", " + std::to_string(c.n) + ")");
      double result = 0, expected = 0;
      const Outcome o = Observe([&] { result = f(Double(c.x), c.n); });
      const Outcome p = Observe([&] { expected = pow(Double(c.x), c.n); });
      EXPECT_EQ(Hex(Bits(result)), Hex(Bits(expected)));
      EXPECT_EQ(o.error, p.error);
      EXPECT_EQ(o.message, p.message);
    }
  }
  // 2^1024: with an x87 the general power's overflow report, without one the loop's silent infinity.
  for (const char *name : {"IF@DPOWI", "IF@PowRI"}) {
    double big = 0;
    const Outcome p = Observe([&] { big = lib().Fn<double(double, int)>(name)(2.0, 1024); });
    EXPECT_EQ(Hex(Bits(big)), Hex(kInf)) << name;
    EXPECT_EQ(p.message, path() == Path::X87 ? kPowOverflow : "") << name;
    EXPECT_EQ(p.error, path() == Path::X87 ? ERANGE : 0) << name;
  }
  // With an x87 a zero base reports under "pow"; without one under "dpowi".
  double r = 0;
  const Outcome o = Observe([&] { r = lib().Fn<double(double, int)>("IF@DPOWI")(0.0, -2); });
  EXPECT_EQ(o.message, path() == Path::X87 ? "Domain error in pow\n" : "Domain error in dpowi\n");
  EXPECT_EQ(Hex(Bits(r)), Hex(path() == Path::X87 ? kInf : 0));
}

// Integer powers: products wrap in 32 bits, negative exponents give 0 except for bases 1 and -1.
TEST_P(Pow, IntegerPowers) {
  const struct {
    int i, n, expected, error;
    const char *message;
  } cases[] = {
      {2, 10, 1024, 0, ""},
      {-1, -3, -1, 0, ""},
      {-1, -4, 1, 0, ""},
      {-1, INT_MIN, 1, 0, ""},
      {1, -5, 1, 0, ""},
      {3, -1, 0, 0, ""},
      {-3, 3, -27, 0, ""},
      {0, 5, 0, 0, ""},
      {0, 0, 1, EDOM, "Domain error in ipow\n"},
      {0, -3, 1, EDOM, "Domain error in ipow\n"},
      {2, 31, INT_MIN, 0, ""},
      {-2, 31, INT_MIN, 0, ""},
      {2, 32, 0, 0, ""},
      {3, 40, 0x291FE821, 0, ""},                                // 3^40 mod 2^32
      {7, INT_MAX, static_cast<int>(0xB6DB6DB7u), 0, ""},        // 7^(2^31 - 1) mod 2^32
  };
  for (const char *name : {"IF@IPOW", "IF@PowII"}) {
    auto f = lib().Fn<int(int, int)>(name);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(name) + "(" + std::to_string(c.i) + ", " + std::to_string(c.n) + ")");
      int result = 0;
      const Outcome o = Observe([&] { result = f(c.i, c.n); });
      EXPECT_EQ(result, c.expected);
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.message, c.message);
    }
  }
}

// The handler's result is converted to an integer by truncation, -2^31 when it is out of range.
TEST_P(PowHandler, IntegerPowerConvertsTheHandlersResult) {
  auto ipow = lib().Fn<int(int, int)>("IF@IPOW");
  Install(&AcceptWithSeven);
  EXPECT_EQ(ipow(0, 0), 7);
  Install(&AcceptWithHugeResult);
  EXPECT_EQ(ipow(0, -1), INT_MIN);
  EXPECT_EQ(handler_calls, 2);
}

// IF@PowRR refuses a base with its sign set and a zero base to a power <= 0, with 0.0.
TEST_P(Pow, RealToReal) {
  RunPathCases2(lib(), path(), {
      {"IF@PowRR", 0xC000000000000000, 0x4000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
      {"IF@PowRR", 0x8000000000000000, 0x4008000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
      {"IF@PowRR", 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
      {"IF@PowRR", 0x0000000000000000, 0xBFF0000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
      {"IF@PowRR", 0x0000000000000001, 0xBFF0000000000000, 0x0000000000000000, 0x0000000000000000, EDOM, kPowDomain},
      {"IF@PowRR", 0x0000000000000000, 0x4000000000000000, 0x0000000000000000, 0x0000000000000000},
      {"IF@PowRR", 0x4000000000000000, 0x4008000000000000, 0x4020000000000000, 0x4020000000000000},
      {"IF@PowRR", 0x4000000000000000, 0x3FE0000000000000, 0x3FF6A09E667F3BCC, 0x3FF6A09E667F3BCD},
  }, false);
}

TEST_P(Pow, SinglePrecisionForms) {
  auto powf = lib().Fn<float(float, float)>("IF@POW");
  auto powif = lib().Fn<float(float, int)>("IF@POWI");
  EXPECT_EQ(Hex(Bits(powf(2.0f, 0.5f))), Hex(0x3FB504F3));  // sqrt(2) rounded to float
  EXPECT_EQ(Hex(Bits(powf(-2.0f, 3.0f))), Hex(Bits(-8.0f)));
  EXPECT_EQ(Hex(Bits(powif(3.0f, -2))), Hex(0x3DE38E39));   // 1/9
  EXPECT_EQ(Hex(Bits(powif(2.0f, 200))), Hex(0x7F800000));  // finite in double, infinite as float
  const Outcome o = Observe([&] { EXPECT_EQ(Bits(powf(-8.0f, 0.5f)), 0u); });
  EXPECT_EQ(o.message, kPowDomain);
  EXPECT_EQ(o.error, EDOM);
}

NUMERICS_INSTANTIATE_PATHS(Pow);
NUMERICS_INSTANTIATE_PATHS(PowHandler);

}  // namespace
}  // namespace numerics_test
