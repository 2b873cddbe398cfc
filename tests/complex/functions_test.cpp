// The double complex functions on both paths of the real workers and both builds: exact cases as bit
// patterns, each result equal bit for bit to its formula over the exported real workers (which fixes the
// workers, the operation order and the order of their reports), and accuracy against long double
// identities.
#include <algorithm>
#include <random>

#include "complex_test.h"

namespace numerics_test {
namespace {

class ComplexFunctions : public PathTest {
 protected:
  // The software sine and cosine lose digits for negative arguments in odd octants (about 5e-13
  // absolute); the x87 path is accurate to a few units.
  double Tolerance() const { return path() == Path::X87 ? 0x1p-48 : 0x1p-40; }

  double Worker(const char *name, double x) const { return lib().Fn<double(double)>(name)(x); }
  double Worker(const char *name, double y, double x) const { return lib().Fn<double(double, double)>(name)(y, x); }
  CD Complex(const char *name, CD z) const { return Call(lib().Fn<CDUnary>(name), z); }

  // exp(x + iy) = (e^x cos y, e^x sin y) with IF@DEXP, IF@DCOS, IF@DSIN in that order.
  CD ExpFormula(CD z) const {
    const double m = Worker("IF@DEXP", z.re);
    const double c = Worker("IF@DCOS", z.im);
    const double s = Worker("IF@DSIN", z.im);
    return CD{m * c, m * s};
  }
};

struct ExactCase {
  const char *name;
  DBits z, want;
};

struct ReportCase {
  const char *name;
  DBits z;
  const char *x87_message, *soft_message;
  int error;
};

constexpr uint64_t kOne = 0x3FF0000000000000;
constexpr uint64_t kNegZero = 0x8000000000000000;

TEST_P(ComplexFunctions, ExactValues) {
  const ExactCase cases[] = {
      {"IF@CDEXP", {0, 0}, {kOne, 0}},
      {"IF@CDEXP", {kNegZero, kNegZero}, {kOne, kNegZero}},
  };
  for (const ExactCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + Show(ToComplex(c.z)));
    ExpectBits(Complex(c.name, ToComplex(c.z)), c.want);
  }
}

const DBits kSample[] = {
    {0x3FF0000000000000, 0},                   // (1, 0)
    {0x3FE0000000000000, 0xBFF8000000000000},  // (0.5, -1.5)
    {0xC00921FB54442D18, 0x400921FB54442D18},  // (-pi, pi)
    {0x4086200000000000, 0x3FF921FB54442D18},  // (708, pi/2)
    {0x408F400000000000, 0x4059000000000000},  // (1000, 100): exp overflows
    {0xC08F400000000000, 0x3FB999999999999A},  // (-1000, 0.1): exp underflows
    {0x3E45798EE2308C3A, 0xBE45798EE2308C3A},  // (1e-8, -1e-8)
    {0x40C3880000000000, 0x41A2A05F20000000},  // (1e4, 1.5625e8): partial loss in cos and sin
};

TEST_P(ComplexFunctions, ExpIsItsFormulaOverTheWorkers) {
  for (const DBits &b : kSample) {
    const CD z = ToComplex(b);
    SCOPED_TRACE(Show(z));
    const CD want = ExpFormula(z);
    ExpectBits(Complex("IF@CDEXP", z), DBits{Bits(want.re), Bits(want.im)});
  }
}

TEST_P(ComplexFunctions, WorkersReportInTheirOrder) {
  const ReportCase cases[] = {
      {"IF@CDEXP", {0x408F400000000000, 0x3FF0000000000000}, "Overflow range error in exp\n",
       "Overflow range error in exp\n", ERANGE},
      {"IF@CDEXP", {0x408F400000000000, 0x4202A05F20000000}, "Overflow range error in exp\n",
       "Overflow range error in exp\nTotal loss of significance in cos\nTotal loss of significance in sin\n",
       ERANGE},
      {"IF@CDEXP", {0, 0x41A2A05F20000000}, "",
       "Partial loss of significance in cos\nPartial loss of significance in sin\n", ERANGE},
  };
  for (const ReportCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + Show(ToComplex(c.z)));
    const Outcome o = Observe([&] { Complex(c.name, ToComplex(c.z)); });
    const char *want = path() == Path::X87 ? c.x87_message : c.soft_message;
    EXPECT_EQ(o.message, want);
    EXPECT_EQ(o.error, *want ? c.error : 0);
  }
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

TEST_P(ComplexFunctions, ExpAgreesWithLongDouble) {
  double worst = 0;
  OverRandomArguments(20.0, [&](CD z) {
    const long double m = expl(z.re);
    worst = std::max(worst, Error(Complex("IF@CDEXP", z), m * cosl(z.im), m * sinl(z.im)));
  });
  EXPECT_LT(worst, Tolerance());
}

NUMERICS_INSTANTIATE_PATHS(ComplexFunctions);

}  // namespace
}  // namespace numerics_test
