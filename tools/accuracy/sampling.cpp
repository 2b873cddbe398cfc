/*
 * Turns generator output into one argument: the magnitude takes one uniform number on a linear
 * range and two on a logarithmic one, then a raw bit picks the sign.
 */
#include "sampling.h"

#include <algorithm>
#include <cmath>

namespace accuracy {

double Draw(std::mt19937_64 &gen, const Range &r) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The random factor can carry a draw past either end, so the product is clamped.
  double x = r.logarithmic ? std::clamp(std::exp(std::log(r.lo) + unit(gen) * (std::log(r.hi) - std::log(r.lo))) *
                                            (1 + (unit(gen) - 0.5) * 0x1p-20),
                                        r.lo, r.hi)
                           : r.lo + unit(gen) * (r.hi - r.lo);
  if (r.either_sign && (gen() & 1)) x = -x;
  return x;
}

}  // namespace accuracy
