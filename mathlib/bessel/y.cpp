// Bessel functions of the second kind: y0, y1 and yn of integer order, for x > 0.
//
// y0, y1   below 8 a quotient of two polynomials in w = x^2 (times x for order 1) plus the logarithmic
//          term (2/pi) J0(x) ln x, or (2/pi) (J1(x) ln x - 1/x); from 8 on the asymptotic form with the
//          amplitude functions of amplitude.h.
// yn       from y0 and y1 with the forward recurrence Y(k+1) = (2k/x) Y(k) - Y(k-1), which is stable for
//          the second kind at every x. Negative orders use Y(-n, x) = (-1)^n Y(n, x).
// Reports: a negative x (its sign bit set, -0.0 included) is a domain error of "y0", "y1" or "yn" with
// -HUGE_VAL. x = +0 is not screened: the logarithm reports its singularity under "log" (errno ERANGE
// with the default handler) and y0 then yields -HUGE_VAL * 2/pi. y1 returns -HUGE_VAL there, after the
// same report and with nothing else set. yn(n, +0) for n other than 0 calls y0 and y1, so the logarithm
// reports twice, and returns the -HUGE_VAL of y1 (+HUGE_VAL for the negative odd orders).
// The recurrence stops once a value has overflowed, so yn of a large order at a small x is -infinity
// (+infinity for the negative odd orders), never a NaN, with errno ERANGE; no overflow report goes to
// the handler.
// Known limits: as for the first kind, the error is absolute near the zeros, grows towards 8 between them
// and in proportion to x from 8 on; yn carries it forward, relative where Yn is large (x below n). The
// logarithm treats positive values below 2^-1042 as zero, so y0 reports a singularity there and returns
// -HUGE_VAL * 2/pi although Y0 is finite. +infinity gives 0.0 and a positive NaN is returned as it is.
#include "amplitude.h"
#include "../frame/report.h"
#include "runtime_services.h"

using numerics::High;
using numerics::Horner;
using namespace numerics::bessel;

namespace {

constexpr MathErrorCode kY0Domain = 0x1053;  // FUNC_Y0 | M_DOMAIN | V_NEG_HUGEVAL
constexpr MathErrorCode kY1Domain = 0x1054;  // FUNC_Y1 | M_DOMAIN | V_NEG_HUGEVAL
constexpr MathErrorCode kYnDomain = 0x1055;  // FUNC_YN | M_DOMAIN | V_NEG_HUGEVAL

// Y0(x) = N(w)/D(w) + (2/pi) J0(x) ln x, w = x^2, x < 8.
constexpr double kY0Num[8] = {
    D(0x4144D3221D74B04B),  // 2729540.230123555
    D(0xC1E4A81FD50ECF56),  // -2772500136.4628096
    D(0x426FA284A9276FB5),  // 1086964713787.4908
    D(0xC2E73A08143BE28A),  // -204304088686356.3
    D(0x43509C57F1D71F4C),  // 1.870200464346245e+16
    D(0xC3A4DD69AF2980E9),  // -7.517370258240605e+17
    D(0x43E0C7F7199B8DED),  // 9.673653714626243e+18
    D(0xC3CC0C53F7BEC6F0),  // -4.0421653126104924e+18
};
constexpr double kY0Den[9] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x408B0487D2E74999),  // 864.566320235189
    D(0x411E8F664C2DF998),  // 500697.5743941306
    D(0x41AAB410822BE170),  // 224004161.08570433
    D(0x4232B60BAF7843EA),  // 80363630456.26529
    D(0x42B4D3FDBC6DB9D9),  // 22900727639481.848
    D(0x433190A941DCB572),  // 4944131232937330.0
    D(0x43A427FD7754C446),  // 7.262040469076795e+17
    D(0x4407C08C15458E15),  // 5.476870020447775e+19
};

// Y1(x) = x*N(w)/D(w) + (2/pi) (J1(x) ln x - 1/x), w = x^2, x < 8.
constexpr double kY1Num[11] = {
    D(0xBD90CFF90AE24FBA),  // -3.822695779766774e-12
    D(0x3E4020D0CAEFE7B5),  // 7.510271819364515e-09
    D(0xBEDCFC949BDEA45D),  // -6.910954139551897e-06
    D(0x3F6F41550D30B76F),  // 0.003815332523592944
    D(0xBFF5C1DABB8BBBD2),  // -1.359827740288655
    D(0x4073CDE8325C70C7),  // 316.86918865308365
    D(0xC0E702D555AEFFAA),  // -47126.66670942244
    D(0x415010DED3E7F842),  // 4211579.31103331
    D(0xC1A8053AC74BB49C),  // -201497955.64786232
    D(0x41EE3ED3C6E67842),  // 4059471415.20218
    D(0xC20BDD23CD401309),  // -14959278504.009295
};
constexpr double kY1Den[5] = {
    D(0x3FF0000000000000),  // 1.0
    D(0x4098AD027CB66BF7),  // 1579.2524288657567
    D(0x4131891197E94B39),  // 1149201.5934035315
    D(0x41BA8FA8CB8188A7),  // 445622475.5059914
    D(0x4231C3DF237345FB),  // 76300624755.27336
};

}  // namespace

extern "C" {

double nm_y0(double x) {
  if (High(x) < 0) return numerics::Report(kY0Domain, x);
  if (x < kBoundary) {
    const double w = x * x;
    const double t = (kTwoOverPi * nm_j0(x)) * nm_IF_DLOG(x);
    return Horner(w, kY0Num, 7) / Horner(w, kY0Den, 8) + t;
  }
  return Asymptotic(x, kOrder0, Kind::Second);
}

double nm_y1(double x) {
  if (High(x) < 0) return numerics::Report(kY1Domain, x);
  if (x < kBoundary) {
    const double w = x * x;
    const double log_x = nm_IF_DLOG(x);
    // +0 and the positive values below 2^-1042, where the logarithm has reported a singularity: J1 is
    // 0 or rounds to it, and 0 * -HUGE_VAL would make a NaN of a value that is -infinity or beyond
    // the double range.
    if (High(x) == 0) return -_HugeValue;
    const double t = ((nm_j1(x) * log_x) - 1.0 / x) * kTwoOverPi;
    return (x * Horner(w, kY1Num, 10)) / Horner(w, kY1Den, 4) + t;
  }
  return Asymptotic(x, kOrder1, Kind::Second);
}

double nm_yn(int n, double x) {
  if (High(x) < 0) return numerics::Report(kYnDomain, x);
  double b0 = nm_y0(x);
  if (n == 0) return b0;
  const unsigned order = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  const double tox = 2.0 / x;
  double b1 = nm_y1(x);
  // Once b1 has overflowed the next step would subtract two infinities.
  const bool started_finite = !NotFinite(b1);
  for (unsigned i = 1; i < order && !NotFinite(b1); ++i) {
    const double t = (static_cast<double>(i) * tox) * b1 - b0;
    b0 = b1;
    b1 = t;
  }
  if (started_finite && NotFinite(b1)) __set_ERANGE();  // the recurrence overflowed
  return (n < 0 && (order & 1)) ? -b1 : b1;
}

}  // extern "C"
