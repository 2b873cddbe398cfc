// Bessel functions of the first kind: j0, j1 and jn of integer order.
//
// j0, j1   below 8 in magnitude a quotient of two polynomials in w = x^2 (times x for order 1); from 8 on
//          the asymptotic form with the amplitude functions of amplitude.h. Both are even or odd
//          exactly: the polynomials see x^2 and the asymptotic form |x|, the sign of j1 is put back.
// jn       from j0 and j1 with the recurrence J(k+1) = (2k/x) J(k) - J(k-1): forward when |x| is above
//          the order, where it is stable (and for order 1, which is then j1 itself); otherwise backward
//          (Miller) from the even start index
//          m = 2*((n + floor(sqrt(40n))) div 2) with J(m+1) = 0, J(m) = 1, the unnormalised values
//          rescaled by 1e-10 whenever one exceeds 1e10, and the result normalised by
//          J0 + 2*(J2 + J4 + ...) = 1. Negative orders use J(-n, x) = (-1)^n J(n, x).
//          For a nonzero |x| so small that the backward recurrence overflows even with the rescaling
//          (each step multiplies by up to 2m/|x|), the result is the leading term (|x|/2)^n / n!, which
//          is then exact to a few roundings or underflows to zero.
// Known limits: the error is absolute rather than relative, so near a zero the error in ulps of the small
// result grows without bound. Between the zeros it is a few ulps below 2 and grows towards 8, to a few
// hundred ulps (the quotients are good to about 3e-14 relative there); from 8 on the phase |x| - pi/4 is
// rounded before the sine and cosine see it, so the error grows in proportion to |x| (hundreds of ulps
// near 1000). The backward start index of jn is low for small orders: near |x| = n only about seven
// digits are right for n = 2 and 3, ten for n = 10, all but a hundred ulps from n = 20 on. The forward
// recurrence carries the absolute error of j0 and j1. An argument that counts as zero and an infinite one
// give 0.0 (-0.0 for a negative odd order); a NaN is returned as it is.
// No reports of their own: huge arguments bring the sine's and cosine's loss reports.
#include "amplitude.h"
#include "../elementary/decompose.h"

using numerics::Fabs;
using numerics::High;
using numerics::Horner;
using namespace numerics::bessel;

namespace {

// J0(x) = N(w)/D(w), w = x^2, |x| < 8.
constexpr double kJ0Num[11] = {
    D(0x3DC3691EC15A1E18),  // 3.5307722170456045e-11
    D(0xBE716EE52408A9C8),  // -6.494367089301193e-08
    D(0x3F0D1CFEA1466E77),  // 5.552913731607112e-05
    D(0xBF9CEE064C997865),  // -0.028251741814863247
    D(0x402262E85F32BCDF),  // 9.193179106658532
    D(0xC09E39DF2A9DD6FC),  // -1934.4679360067812
    D(0x410F4CAB795957FA),  // 256405.43425244075
    D(0xC1732BA5B64E4421),  // -20101723.39410794
    D(0x41C8B74450B00853),  // 829327521.375254
    D(0xC20AB79C15660305),  // -14343701164.751474
    D(0x422B64ECAC91BC97),  // 58828674632.86834
};
constexpr double kJ0Den[5] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x4096E15DFA984166),  // 1464.3417762555996
    D(0x412E680334C987F6),  // 996353.6031000603
    D(0x41B5AA12E577319E),  // 363467493.46560085
    D(0x422B64ECAC91BC97),  // 58828674632.86834
};

// J1(x) = x*N(w)/D(w), w = x^2, |x| < 8.
constexpr double kJ1Num[8] = {
    D(0xC082FF9FC7E16F14),  // -607.9530179607414
    D(0x4126B22CC36FC156),  // 743702.3817119997
    D(0xC1B5F96912B3C9D0),  // -368666898.70229816
    D(0x4235B11B0BE73F2A),  // 93165652967.24673
    D(0xC2A6BBEDFB00587F),  // -12498203672620.248
    D(0x43081BC5FC43317A),  // 848242074478127.2
    D(0xC356507A43868D10),  // -2.512374214703213e+16
    D(0x4388971708A7E52B),  // 2.2148878804219632e+17
};
constexpr double kJ1Den[8] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x4090D6F71493C3A6),  // 1077.7412894333042
    D(0x412553D53CA54865),  // 698858.6184485076
    D(0x41B38FD7F274134F),  // 328194034.4534196
    D(0x423AF75CEFCAB05E),  // 115819212746.68893
    D(0x42BB31414F8286DF),  // 29898363077254.87
    D(0x433234E6290AC108),  // 5124712716484872.0
    D(0x4398971708A7E52B),  // 4.4297757608439264e+17
};

constexpr double kStartFactor = D(0x4044000000000000);     // 40.0
constexpr double kRescaleAbove = D(0x4202A05F20000000);    // 1e10
constexpr double kRescaleBy = D(0x3DDB7CDFD9D7BDBB);       // 1e-10
constexpr double kBesselLargestFinite = D(0x7FEFFFFFFFFFFFFF);  // 1.7976931348623157e308

// (a/2)^n / n!: the power by squaring, the factorial as a running product (+infinity beyond 170!,
// where the power has long underflowed).
double LeadingTerm(unsigned n, double a) {
  double base = a * 0.5, power = 1.0;
  for (unsigned k = n; k != 0; k >>= 1) {
    if (k & 1) power *= base;
    base *= base;
  }
  double factorial = 1.0;
  for (unsigned k = 2; k <= n && power != 0.0; ++k) factorial *= static_cast<double>(k);
  return power / factorial;
}

// J(n, a) for 0 < a <= n by Miller's backward recurrence.
double Backward(unsigned n, double a, double tox) {
  // n <= 2^31 and floor(sqrt(40n)) < 2^19, so the sum fits in 32 bits.
  const unsigned root = static_cast<unsigned>(nm_IF_DSQRT(kStartFactor * static_cast<double>(n)));
  const unsigned m = 2 * ((n + root) / 2);
  double bjp = 0.0, bj = 1.0, ans = 0.0, sum = 0.0;
  bool odd = false;
  for (unsigned j = m; j != 0; --j) {
    const double bjm = (static_cast<double>(j) * tox) * bj - bjp;
    bjp = bj;
    bj = bjm;
    if (Fabs(bj) > kRescaleAbove) {
      if (!(Fabs(bj) <= kBesselLargestFinite)) return LeadingTerm(n, a);  // overflowed
      bj *= kRescaleBy;
      bjp *= kRescaleBy;
      ans *= kRescaleBy;
      sum *= kRescaleBy;
    }
    if (odd) sum += bj;
    odd = !odd;
    if (j == n) ans = bjp;
  }
  sum = 2.0 * sum - bj;
  return ans / sum;
}

}  // namespace

extern "C" {

double nm_j0(double x) {
  const double a = Fabs(x);
  if (a < kBoundary) {
    const double w = x * x;
    return Horner(w, kJ0Num, 10) / Horner(w, kJ0Den, 4);
  }
  return Asymptotic(a, kOrder0, Kind::First);
}

double nm_j1(double x) {
  const double a = Fabs(x);
  if (a < kBoundary) {
    const double w = x * x;
    return (x * Horner(w, kJ1Num, 7)) / Horner(w, kJ1Den, 7);
  }
  const double r = Asymptotic(a, kOrder1, Kind::First);
  return High(x) < 0 ? -r : r;
}

double nm_jn(int n, double x) {
  if (n == 0) return nm_j0(x);
  const double a = Fabs(x);
  // A zero result keeps the sign that J(-n, x) = (-1)^n J(n, x) gives it: -0.0 for a negative odd order.
  const double zero = n < 0 && (n & 1) ? -0.0 : 0.0;
  if (High(a) == 0) return zero;  // zero, or below 2^-1042
  if (NotFinite(a)) return a == a ? zero : a;
  const unsigned order = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  const double tox = 2.0 / a;
  double ans;
  // Order 1 always takes the forward branch, which then is j1 itself: the backward recurrence from so low
  // a start index (m = 6) is good to only about five digits at |x| <= 1.
  if (a > static_cast<double>(order) || order == 1) {
    double b0 = nm_j0(a), b1 = nm_j1(a);
    for (unsigned i = 1; i < order; ++i) {
      const double t = (static_cast<double>(i) * tox) * b1 - b0;
      b0 = b1;
      b1 = t;
    }
    ans = b1;
  } else {
    ans = Backward(order, a, tox);
  }
  // J(n, -x) = (-1)^n J(n, x) and J(-n, x) = (-1)^n J(n, x).
  if ((order & 1) && ((High(x) < 0) != (n < 0))) ans = -ans;
  return ans;
}

}  // extern "C"
