/* A C client of the numerics library: C functions, Fortran intrinsics, complex intrinsics, a handler of
   its own, strtod, wcstod and _wgcvt on 16-bit text, and the printf formatter. One source for both
   builds: NUMERICS_C gives the build's name of a C-level export (numerics_reg is compiled with
   -DNUMERICS_REG, which pkg-config adds). */
#include <stdio.h>
#include <string.h>

#include "numerics.h"

static int quiet_handler(MathExceptionRecord *record) {
  printf("handler: kind %d in %s, argument %g\n", record->type, record->name, record->first_arg);
  record->retval = -1.0;
  return 1; /* dealt with: no message, errno untouched */
}

/* %.<precision>e of x through _EFG_Format: the sign slot, then the digits and the counted zeros. */
static void print_e(double x, int precision) {
  PrintSpec spec;
  memset(&spec, 0, sizeof spec);
  spec.precision = precision;
  spec.conversion = 'e';
  unsigned char args[8];
  memcpy(args, &x, sizeof x);
  PrintArgPointer arg = args;
  char buffer[40];
  NUMERICS_C(_EFG_Format)(buffer, &arg, &spec);
  printf("_EFG_Format %%.%de: %.*s%.*s", precision, spec.prefix_count, buffer, spec.lead_chars, buffer + 1);
  for (int i = 0; i < spec.lead_zeros; ++i) putchar('0');
  printf("%.*s", spec.tail_chars, buffer + 1 + spec.lead_chars);
  for (int i = 0; i < spec.tail_zeros; ++i) putchar('0');
  putchar('\n');
}

int main(void) {
  printf("sqrt(2) = %.17g\n", NUMERICS_C(sqrt)(2.0));
  printf("IF@DSIN(1) = %.15g\n", IF_DSIN(1.0));
  printf("IF@PowRI(1.5, 3) = %g\n", IF_PowRI(1.5, 3));

  ComplexDouble a = {1.0, 2.0}, b = {3.0, 4.0}, product, quotient;
  IF_C16Mul(&product, a, b);
  IF_C16Div(&quotient, product, b);
  printf("(1+2i)*(3+4i) = %g%+gi, divided by (3+4i) = %g%+gi\n", product.re, product.im, quotient.re, quotient.im);

  NUMERICS_C(_set_matherr)(quiet_handler);
  printf("sqrt(-1) = %g\n", NUMERICS_C(sqrt)(-1.0));
  NUMERICS_C(_set_matherr)(NULL);

  char *end;
  const char *text = "2.5e3xyz";
  double d = NUMERICS_C(strtod)(text, &end);
  printf("strtod(\"%s\") = %g, rest \"%s\"\n", text, d, end);

  /* Wide text is 16-bit units (char16_t). From C11 on a u"2.5e3" literal passes as it is; C99 spells the
     units out. */
  static const char16_t wide[] = {'2', '.', '5', 'e', '3', 0};
  char16_t *wide_end;
  d = numerics_wcstod(wide, &wide_end); /* the C library's wcstod takes wchar_t text */
  printf("wcstod(u\"2.5e3\") = %g, end after %d units\n", d, (int)(wide_end - wide));
  char16_t digits[16];
  NUMERICS_C(_wgcvt)(-0.5, 3, digits);
  printf("_wgcvt(-0.5, 3) = u\"");
  for (const char16_t *u = digits; *u; ++u) putchar(*u < 0x80 ? (char)*u : '?');
  printf("\"\n");

  print_e(9.5367431640625e-07, 4);
  return 0;
}
