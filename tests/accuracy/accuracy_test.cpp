// Accuracy bounds where the library states one, against MPFR: the software exponential's rational
// approximation of 2^g is to full double precision on [0, 1/16), the integer square root of an 80-bit
// value is the correctly rounded root or one unit above it, and where x*x or |z| leave the double range
// acosh, asinh and the complex logarithm's real part stay within a few units of the true values.
#include <cstdint>  // before mpfr.h, for its intmax_t functions
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "mpfr_ulp.h"
#include "numerics_test.h"

namespace numerics_test {
namespace {

class Accuracy : public BuildTest {};

// For 4.445e-16 <= x < ln(2)/16, y = x*log2(e) lies in [0, 1/16): the result is the rational
// approximation alone (no table factor, no scaling). Its approximation error is below half a unit; the
// rounding of y and the six rounded operations of its evaluation add at most one and a half more.
TEST_P(Accuracy, SoftExponentialRationalPartIsFullPrecisionUpToItsRoundings) {
  PathScope scope(lib(), Path::Soft);
  auto exp = lib().Fn<double(double)>("exp");
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double hi = std::log(2.0) / 16;
  mpfr_t x, exact;
  mpfr_inits2(200, x, exact, static_cast<mpfr_ptr>(nullptr));
  double worst = 0, worst_x = 0;
  for (int i = 0; i < 20000; ++i) {
    const double v = i % 2 ? 4.445e-16 + unit(gen) * (hi - 4.445e-16) : std::exp(std::log(4.445e-16) + unit(gen) * (std::log(hi) - std::log(4.445e-16)));
    if (v >= hi) continue;
    mpfr_set_d(x, v, MPFR_RNDN);
    mpfr_exp(exact, x, MPFR_RNDN);
    const double e = UlpError(exp(v), exact);
    if (e > worst) worst = e, worst_x = v;
  }
  mpfr_clears(x, exact, static_cast<mpfr_ptr>(nullptr));
  EXPECT_LT(worst, 2.0) << "at x = " << worst_x;
}

// Random normal 80-bit values over the whole exponent range: the root is the correctly rounded 64-bit
// root or one unit above it, never anything else.
TEST_P(Accuracy, IntegerSqrtIsCorrectlyRoundedOrOneUnitAbove) {
  auto sqrt80 = lib().Fn<void(ExtendedReal *)>("__sqrt");
  std::mt19937_64 gen(7);
  mpfr_t x, root, got;
  mpfr_init2(x, 64);
  mpfr_init2(root, 64);
  mpfr_init2(got, 64);
  int above = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t sig = gen() | 0x8000000000000000ull;
    const uint16_t se = static_cast<uint16_t>(1 + gen() % 0x7FFE);
    ExtendedReal v = Extended(se, sig);
    sqrt80(&v);
    // x = sig * 2^(e - 63), exact in 64 bits.
    mpfr_set_uj_2exp(x, sig, (se - 0x3FFF) - 63, MPFR_RNDN);
    mpfr_sqrt(root, x, MPFR_RNDN);
    mpfr_set_uj_2exp(got, Significand(v), (SignExponent(v) - 0x3FFF) - 63, MPFR_RNDN);
    if (mpfr_equal_p(got, root)) continue;
    mpfr_nextabove(root);
    ASSERT_TRUE(mpfr_equal_p(got, root)) << Hex(se) << ":" << Hex(sig);
    ++above;
  }
  mpfr_clears(x, root, got, static_cast<mpfr_ptr>(nullptr));
  EXPECT_GT(above, 0) << "the rounding up of the last bit shows on some arguments";
}

// From 2^512 on, where x*x overflows, acosh and asinh (and IF@DACOSH, IF@DASINH) are ln(x) + ln 2; below
// the largest double they are finite and within two units of the true value on both paths, asinh of -x
// the negative of asinh of x. And the real part of IF@CDLOG where even the scaled modulus overflows.
TEST_P(Accuracy, WhereSquaresOverflowTheInverseHyperbolicsAndTheComplexLogStayFinite) {
  std::mt19937_64 gen(11);
  mpfr_t x, y, exact;
  mpfr_inits2(200, x, y, exact, static_cast<mpfr_ptr>(nullptr));
  for (Path path : {Path::X87, Path::Soft}) {
    PathScope scope(lib(), path);
    SCOPED_TRACE(PathName(path));
    double worst = 0, worst_x = 0;
    for (int i = 0; i < 4000; ++i) {
      const double v = Double(0x5FF0000000000000 + gen() % (0x7FF0000000000000 - 0x5FF0000000000000));
      mpfr_set_d(x, v, MPFR_RNDN);
      mpfr_acosh(exact, x, MPFR_RNDN);
      for (const char *name : {"acosh", "IF@DACOSH"}) {
        const double e = UlpError(lib().Fn<double(double)>(name)(v), exact);
        if (e > worst) worst = e, worst_x = v;
      }
      mpfr_asinh(exact, x, MPFR_RNDN);
      for (const char *name : {"asinh", "IF@DASINH"}) {
        const auto asinh = lib().Fn<double(double)>(name);
        const double e = UlpError(asinh(v), exact);
        if (e > worst) worst = e, worst_x = v;
        ASSERT_EQ(Bits(asinh(-v)), Bits(-asinh(v)));
      }
    }
    EXPECT_LT(worst, 2.0) << "at x = " << worst_x;

    // Parts whose modulus is above the largest double: both within a factor 2 below it.
    auto cdlog = lib().Fn<ComplexDouble *(ComplexDouble *, ComplexDouble)>("IF@CDLOG");
    worst = 0;
    for (int i = 0; i < 4000; ++i) {
      const double a = Double(0x7FE0000000000000 + gen() % 0x0010000000000000);
      const double b = Double(0x7FE0000000000000 + gen() % 0x0010000000000000);
      mpfr_set_d(x, a, MPFR_RNDN);
      mpfr_set_d(y, b, MPFR_RNDN);
      mpfr_hypot(exact, x, y, MPFR_RNDN);
      if (mpfr_cmp_d(exact, 1.7976931348623157e308) <= 0) continue;
      mpfr_log(exact, exact, MPFR_RNDN);
      ComplexDouble r;
      cdlog(&r, ComplexDouble{gen() & 1 ? a : -a, gen() & 1 ? b : -b});
      worst = std::max(worst, UlpError(r.re, exact));
    }
    EXPECT_LT(worst, 2.0);
  }
  mpfr_clears(x, y, exact, static_cast<mpfr_ptr>(nullptr));
}

NUMERICS_INSTANTIATE_BUILDS(Accuracy);

}  // namespace
}  // namespace numerics_test
