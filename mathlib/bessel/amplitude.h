// What the Bessel functions of both kinds share: the range boundary, the amplitude functions P0, Q0, P1,
// Q1 of the asymptotic forms and the evaluation of those forms.
//
// From 8 on, with z = 8/x, w = z^2 and the phase theta = x - pi/4 (order 0) or x - 3pi/4 (order 1):
//   J(x) = sqrt(2/(pi x)) * (P(w) cos(theta) - z Q(w) sin(theta))
//   Y(x) = sqrt(2/(pi x)) * (P(w) sin(theta) + z Q(w) cos(theta))
// where P and Q are each a quotient of two polynomials in w, stored highest power first. The sine,
// cosine and square root are the library's workers, so an x87 or the software path computes them and
// huge arguments bring the loss reports of the sine and cosine with them; the sine and cosine of the
// phase come together (SinCos), from one reduction on the software path when neither reports.
#pragma once

#include <stdint.h>

#include "bits.h"
#include "numerics_impl.h"
#include "../elementary/poly.h"
#include "../elementary/trig.h"

namespace numerics::bessel {

using numerics::D;

constexpr double kBoundary = D(0x4020000000000000);   // 8.0: the asymptotic form from here on
constexpr double kTwoOverPi = D(0x3FE45F306DC9C883);  // 0.6366197723675814
constexpr double kPhase0 = D(0xBFE921FB54442D18);     // -0.7853981633974483 = -pi/4
constexpr double kPhase1 = D(0xC002D97C7F3321D2);     // -2.356194490192345 = -3pi/4

// An infinity or a NaN: the exponent field all ones.
inline bool NotFinite(double x) { return (High(x) & 0x7FF00000) == 0x7FF00000; }

constexpr double kP0Num[5] = {
    D(0x40A17FCEADCE04D9),  // 2239.9036697750967
    D(0x40FB78D270DF3C3F),  // 112525.1525566438
    D(0x4130D6B86BC950D8),  // 1103544.4210405853
    D(0x414726662E304074),  // 3034316.360847527
    D(0x4140A352D2EDD4F3),  // 2180773.6478830515
};
constexpr double kP0Den[6] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x40A248A0C600A61A),  // 2340.314010639454
    D(0x40FBBFEC1D304C63),  // 113662.75712613905
    D(0x4130E384F0F46BD1),  // 1106820.941229571
    D(0x41472B141D7B934C),  // 3036712.2303337213
    D(0x4140A352D2EDD4F3),  // 2180773.6478830515
};
constexpr double kQ0Num[5] = {
    D(0xC011B1EDBE95D24A),  // -4.423758485693336
    D(0xC064544B74136987),  // -162.63421062270592
    D(0xC093AF880C7C910B),  // -1259.8828601325538
    D(0xC0A670102F779796),  // -2872.0316121456663
    D(0xC09B9A2EB7E5385E),  // -1766.5456233802465
};
constexpr double kQ0Den[6] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x407648D2896BAD94),  // 356.5514005857633
    D(0x40C5A6E725A89EC6),  // 11085.805836751486
    D(0x40F4162A935FEA8A),  // 82274.66098014466
    D(0x41069068DE3716A0),  // 184845.10850351024
    D(0x40FB9A2EB7E53861),  // 113058.91989633582
};
constexpr double kP1Num[5] = {
    D(0xC0964FA0634EA7FD),  // -1427.906628827098
    D(0xC0F36D691973554E),  // -79574.56871350596
    D(0xC12948AF46579EBA),  // -828503.6373872377
    D(0xC1420EEFF4FFA91E),  // -2366943.9140521428
    D(0xC13AA80DAB607B0F),  // -1746957.6694409286
};
constexpr double kP1Den[6] = {
    D(0x3FF0000000000000),  // 1.0
    D(0xC09471CFDADD4BEC),  // -1308.4529833390798
    D(0xC0F31400CD2A888B),  // -78144.05008939111
    D(0xC1292759FB374CD9),  // -824236.9906562819
    D(0xC14208B091CB7E8C),  // -2363745.139022654
    D(0xC13AA80DAB607B0F),  // -1746957.6694409286
};
constexpr double kQ1Num[5] = {
    D(0x3FA29E3B7691492E),  // 0.03636346647603471
    D(0x400E65439E85EE98),  // 3.799445379698067
    D(0x4049DE46B517A7FA),  // 51.736532818365916
    D(0x4065CDBBC06FB505),  // 174.42916890924258
    D(0x406214E3F91E5DD9),  // 144.65282874995208
};
constexpr double kQ1Den[5] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x40554E54B7401708),  // 85.22392064341341
    D(0x40917C707D3A3917),  // 1119.1098527047486
    D(0x40AD2CAE22603261),  // 3734.340106016302
    D(0x40A81BDAA17DD284),  // 3085.927013332317
};

// The amplitude functions of one order and its phase offset. Both numerators have degree 4.
struct Amplitude {
  const double *p_num, *p_den, *q_num, *q_den;
  int p_den_degree, q_den_degree;
  double phase;
};
constexpr Amplitude kOrder0 = {kP0Num, kP0Den, kQ0Num, kQ0Den, 5, 5, kPhase0};
constexpr Amplitude kOrder1 = {kP1Num, kP1Den, kQ1Num, kQ1Den, 5, 4, kPhase1};

enum class Kind { First, Second };

// The asymptotic form at a >= 8, of J (t2 - t1, sine first) or Y (t2 + t1, cosine first):
//   J: t1 = (z*sin(theta))*Q(w), t2 = (cos(theta)*Pnum(w))/Pden(w)
//   Y: t1 = (z*cos(theta))*Q(w), t2 = (sin(theta)*Pnum(w))/Pden(w)
// and the sum times sqrt(2/pi / a). +infinity gives 0.0 and a NaN itself, without calling the sine and
// cosine (whose software path would report a total loss of significance for them).
inline double Asymptotic(double a, const Amplitude &amp, Kind kind) {
  if (NotFinite(a)) return a == a ? 0.0 : a;
  const double z = 8.0 / a;
  const double w = z * z;
  const double theta = a + amp.phase;
  const double q = Horner(w, amp.q_num, 4) / Horner(w, amp.q_den, amp.q_den_degree);
  const double p_num = Horner(w, amp.p_num, 4);
  const double p_den = Horner(w, amp.p_den, amp.p_den_degree);
  double sine, cosine;
  SinCos(theta, kind == Kind::First, &sine, &cosine);
  if (kind == Kind::First) {
    const double t1 = (z * sine) * q;
    const double t2 = (cosine * p_num) / p_den;
    return nm_IF_DSQRT(kTwoOverPi / a) * (t2 - t1);
  }
  const double t1 = (z * cosine) * q;
  const double t2 = (sine * p_num) / p_den;
  return nm_IF_DSQRT(kTwoOverPi / a) * (t2 + t1);
}

}  // namespace numerics::bessel
