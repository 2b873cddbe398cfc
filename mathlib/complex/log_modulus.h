// The logarithm of the modulus, log|z|, shared by the complex logarithm and the complex powers.
//
// It is log(x*x + y*y) * 0.5 with the sum of squares formed directly in the component precision (float
// for the C8 kind) and handed to IF@DLOG. That sum overflows for |z| above about 1.34e154 (1.8e19 in
// float) and loses digits below about 1.5e-154 (1.1e-19 in float). Only then, when the sum overflows
// to infinity from finite parts or falls below the smallest normal of its precision while z is not zero,
// the logarithm is taken of the scaled modulus of IF@CDABS instead, so that log|(1e200, 0)| is 460.517
// and not infinity. When even that modulus overflows (both parts finite, |z| above the largest double,
// as for (DBL_MAX, DBL_MAX)), log|z| is log a + log sqrt(1 + (b/a)^2), a the larger magnitude of the
// parts and b the smaller, which stays finite (at most ln of the largest double plus ln sqrt 2); this
// cannot happen in the C8 kind, whose modulus is formed in double. An infinite part, a NaN part and a zero
// z keep the direct sum (and so a zero z the logarithm's singularity report).
#pragma once

#include <limits>

#include "numerics_impl.h"

namespace numerics {

template <class Part>
bool SumOfSquaresOutOfRange(Part sum, Part x, Part y) {
  constexpr Part kLargest = std::numeric_limits<Part>::max();
  constexpr Part kSmallestNormal = std::numeric_limits<Part>::min();
  const bool overflow = sum > kLargest && __builtin_fabs(x) <= kLargest && __builtin_fabs(y) <= kLargest;
  const bool underflow = sum < kSmallestNormal && (x != 0 || y != 0);
  return overflow || underflow;
}

inline double LogOfModulusAboveTheLargest(ComplexDouble z) {
  const double x = nm_IF_DFABS(z.re), y = nm_IF_DFABS(z.im);
  const double a = x > y ? x : y, b = x > y ? y : x;
  const double q = b / a;
  return nm_IF_DLOG(a) + nm_IF_DLOG(nm_IF_DSQRT(1.0 + q * q));
}

inline double LogModulus(ComplexDouble z) {
  const double sum = z.re * z.re + z.im * z.im;
  if (SumOfSquaresOutOfRange(sum, z.re, z.im)) {
    const double modulus = nm_IF_CDABS(z);
    if (modulus > std::numeric_limits<double>::max()) return LogOfModulusAboveTheLargest(z);
    return nm_IF_DLOG(modulus);
  }
  return nm_IF_DLOG(sum) * 0.5;
}

// The worker's result is narrowed to float at once.
inline float LogModulus(ComplexFloat z) {
  const float sum = z.re * z.re + z.im * z.im;
  if (SumOfSquaresOutOfRange(sum, z.re, z.im))
    return static_cast<float>(nm_IF_DLOG(nm_IF_CDABS(ComplexDouble{z.re, z.im})));
  return static_cast<float>(nm_IF_DLOG(sum)) * 0.5f;
}

}  // namespace numerics
