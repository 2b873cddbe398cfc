// The software sine, cosine, tangent and arctangent against MPFR on their main ranges: the series after
// reduction by the double pi/4 (|x| <= pi/4, where no reduction error enters) and the arctangent's
// two-step reduction over the whole line stay within a few units in the last place.
#include <mpfr.h>

#include <cmath>
#include <random>

#include "mpfr_ulp.h"
#include "numerics_test.h"

namespace numerics_test {
namespace {

class TrigAccuracy : public BuildTest {};

using Reference = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The largest error over uniform draws in [lo, hi] and logarithmic draws of either sign in [tiny, hi].
double WorstError(const Library &lib, const char *name, Reference reference, double lo, double hi, double tiny,
                  double *where) {
  PathScope scope(lib, Path::Soft);
  auto f = lib.Fn<double(double)>(name);
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  mpfr_t x, exact;
  mpfr_inits2(200, x, exact, static_cast<mpfr_ptr>(nullptr));
  double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    double v = lo + unit(gen) * (hi - lo);
    if (i % 2) v = std::copysign(std::exp(std::log(tiny) + unit(gen) * (std::log(hi) - std::log(tiny))), lo < 0 && (gen() & 1) ? -1.0 : 1.0);
    mpfr_set_d(x, v, MPFR_RNDN);
    reference(exact, x, MPFR_RNDN);
    const double e = UlpError(f(v), exact);
    if (e > worst) worst = e, *where = v;
  }
  mpfr_clears(x, exact, static_cast<mpfr_ptr>(nullptr));
  return worst;
}

TEST_P(TrigAccuracy, SoftwareSeriesWithinAFewUnitsOnTheirMainRanges) {
  const double m = 0.7853981633974483;
  const struct {
    const char *name;
    Reference reference;
    double lo, hi, tiny, bound;
  } cases[] = {
      {"sin", mpfr_sin, -m, m, 1e-300, 1.5},
      {"cos", mpfr_cos, -m, m, 1e-300, 1.5},
      {"tan", mpfr_tan, -m, m, 1e-300, 3.0},
      {"atan", mpfr_atan, -4.0, 4.0, 1e-300, 3.0},
      {"atan", mpfr_atan, -1e300, 1e300, 1e-300, 3.0},
  };
  for (const auto &c : cases) {
    double where = 0;
    EXPECT_LT(WorstError(lib(), c.name, c.reference, c.lo, c.hi, c.tiny, &where), c.bound) << c.name << " at " << where;
  }
}

NUMERICS_INSTANTIATE_BUILDS(TrigAccuracy);

}  // namespace
}  // namespace numerics_test
