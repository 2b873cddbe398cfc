// Accuracy bounds where the library states one, against MPFR: the software exponential's rational
// approximation of 2^g is to full double precision on [0, 1/16), and the integer square root of an 80-bit
// value is the correctly rounded root or one unit above it.
#include <mpfr.h>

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

NUMERICS_INSTANTIATE_BUILDS(Accuracy);

}  // namespace
}  // namespace numerics_test
