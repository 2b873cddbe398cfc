// Horner evaluation of a double polynomial stored highest degree first, shared by _EvalPoly and the
// software paths that evaluate their fixed tables in line.
#pragma once

namespace numerics {

// c[0]*x^n + c[1]*x^(n-1) + ... + c[n]: acc = c[0], then acc = acc * x + c[i] for i = 1 to n, each a
// double operation.
inline double Horner(double x, const double *c, int n) {
  double acc = c[0];
  for (int i = 1; i <= n; ++i) acc = acc * x + c[i];
  return acc;
}

}  // namespace numerics
