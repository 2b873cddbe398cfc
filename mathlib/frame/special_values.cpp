// The exported special values. In the C interface long double has the double format, so the two
// long double constants are 8-byte doubles equal to their double twins.
#include "numerics_impl.h"

extern "C" {
const float nm___f_infinity = __builtin_bit_cast(float, 0x7F800000u);
const float nm___f_posqnan = __builtin_bit_cast(float, 0x7FC00000u);
const double nm___d_infinity = __builtin_bit_cast(double, 0x7FF0000000000000ull);
const double nm___d_posqnan = __builtin_bit_cast(double, 0x7FF8000000000000ull);
const double nm___ld_infinity = __builtin_bit_cast(double, 0x7FF0000000000000ull);
const double nm___ld_posqnan = __builtin_bit_cast(double, 0x7FF8000000000000ull);
}
