// Rounding and decomposition: absolute value, floor and ceiling, remainder, integral and fractional
// parts, mantissa and exponent, scaling by a power of two, and the difference of two times.
//
// fabs, frexp and ldexp touch only bit fields (decompose.h). modf hands the split to the runtime's
// __ModF and fmod the remainder to its __fprem_; floor and ceiling are built on modf. fmod's behaviour
// for a zero or non-finite operand is that of __fprem_.
#include "decompose.h"
#include "numerics_impl.h"
#include "runtime_services.h"

using numerics::Bits;
using numerics::FloatFromBits;

extern "C" {

double nm_IF_DFABS(double x) { return numerics::Fabs(x); }

double nm_fabs(double x) { return nm_IF_DFABS(x); }

float nm_IF_FABS(float x) { return FloatFromBits(Bits(x) & 0x7FFFFFFFu); }

double nm_modf(double x, double *integral) { return numerics::Modf(x, integral); }

// A numeric test of the fraction, so that the -0.0 fraction of a negative integral value keeps it.
double nm_floor(double x) {
  double whole;
  const double fraction = nm_modf(x, &whole);
  return fraction < 0 ? whole - 1.0 : whole;
}

double nm_ceil(double x) { return -nm_floor(-x); }

// x - k*y with k = x/y truncated toward zero, the sign of x; the quotient bits are not used.
double nm_IF_DFMOD(double x, double y) {
  int quotient_bits;
  double remainder;
  __fprem_(numerics::InRegister(x), numerics::InRegister(y), &quotient_bits, &remainder);
  return remainder;
}

double nm_fmod(double x, double y) { return nm_IF_DFMOD(x, y); }

float nm_IF_FMOD(float x, float y) { return static_cast<float>(nm_IF_DFMOD(x, y)); }

double nm_frexp(double x, int *exponent) { return numerics::Frexp(x, exponent); }

double nm_ldexp(double x, int n) { return numerics::Ldexp(x, n); }

// Time values are unsigned 32-bit counts of seconds.
double nm_difftime(time_t t1, time_t t0) {
  return static_cast<double>(static_cast<uint32_t>(t1)) - static_cast<double>(static_cast<uint32_t>(t0));
}

}  // extern "C"
