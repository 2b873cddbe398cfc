/* Calls the compilers fold (sin of a constant) or inline (fabs, floor) unless told not to: built with the
   flags numerics_stk's pkg-config file or CMake target carries, and without -fno-builtin, each must
   remain a call to the library. */
#include <stdio.h>

#include "numerics.h"

int main(void) {
  volatile double x = -2.5;
  printf("%.17g %.17g %.17g\n", sin(0.5), fabs(x), floor(x));
  return 0;
}
