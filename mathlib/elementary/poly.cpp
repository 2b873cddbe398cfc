// The exported polynomial evaluators: Horner's rule in double over coefficients stored highest degree
// first (n + 1 of them), and the odd form x * P(x*x). n is at least 1 for every caller.
#include "numerics_impl.h"
#include "poly.h"

extern "C" {

double nm__EvalPoly(double x, const double *c, int n) { return numerics::Horner(x, c, n); }

double nm__OddPoly(double x, const double *c, int n) {
  const double x2 = x * x;
  return numerics::Horner(x2, c, n) * x;
}

}  // extern "C"
