// The argument ranges of the accuracy measurements, their seeded draws, and one measured sample: shared
// by the accuracy report and numcalc's comparison mode (no MPFR needed).
#pragma once

#include <random>

namespace accuracy {

// Draws: count arguments in [lo, hi], uniformly or uniformly in log|x| (then lo > 0), optionally of
// either sign.
struct Range {
  double lo, hi;
  bool logarithmic;
  bool either_sign;
  int weight;     // share of the samples
  int order = 0;     // the order n of jn and yn
  int order_hi = 0;  // above order: n drawn uniformly from order to order_hi (a range over both arguments)
};

struct Sample {
  double x, y;
  double error;  // ulps
  bool wrong_class;
};

// A logarithmic draw is exp of a uniform logarithm, moved by a random relative 2^-21 at most: without
// that, log(x) of the draw would be within a rounding of the uniform double, so every logarithm would
// look correctly rounded whatever its error.
double Draw(std::mt19937_64 &gen, const Range &r);

}  // namespace accuracy
