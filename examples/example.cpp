// A C++ client of the numerics library: the same calls as example.c, through the same header.
#include <cstdio>
#include <cstring>
#include <string>

#include "numerics.h"

namespace {

// %.<precision>e of x through _EFG_Format, assembled from the sign slot, the digits and the counted zeros.
std::string FormatE(double x, int precision) {
  PrintSpec spec{};
  spec.precision = precision;
  spec.conversion = 'e';
  unsigned char args[8];
  std::memcpy(args, &x, sizeof x);
  PrintArgPointer arg = args;
  char buffer[40];
  NUMERICS_C(_EFG_Format)(buffer, &arg, &spec);
  return std::string(buffer, spec.prefix_count) + std::string(buffer + 1, spec.lead_chars) +
         std::string(spec.lead_zeros, '0') + std::string(buffer + 1 + spec.lead_chars, spec.tail_chars) +
         std::string(spec.tail_zeros, '0');
}

}  // namespace

int main() {
  std::printf("sqrt(2) = %.17g\n", NUMERICS_C(sqrt)(2.0));
  std::printf("IF@DSIN(1) = %.15g\n", IF_DSIN(1.0));
  std::printf("IF@PowRI(1.5, 3) = %g\n", IF_PowRI(1.5, 3));

  ComplexDouble a{1.0, 2.0}, b{3.0, 4.0}, product, quotient;
  IF_C16Mul(&product, a, b);
  IF_C16Div(&quotient, product, b);
  std::printf("(1+2i)*(3+4i) = %g%+gi, divided by (3+4i) = %g%+gi\n", product.re, product.im, quotient.re,
              quotient.im);

  NUMERICS_C(_set_matherr)([](MathExceptionRecord *record) {
    std::printf("handler: kind %d in %s, argument %g\n", record->type, record->name, record->first_arg);
    record->retval = -1.0;
    return 1;  // dealt with: no message, errno untouched
  });
  std::printf("sqrt(-1) = %g\n", NUMERICS_C(sqrt)(-1.0));
  NUMERICS_C(_set_matherr)(nullptr);

  char *end;
  const char *text = "2.5e3xyz";
  const double d = NUMERICS_C(strtod)(text, &end);
  std::printf("strtod(\"%s\") = %g, rest \"%s\"\n", text, d, end);

  // Wide text is 16-bit units (char16_t): u"..." literals pass as they are.
  const char16_t *wide = u"2.5e3";
  char16_t *wide_end;
  const double w = numerics_wcstod(wide, &wide_end);  // the C library's wcstod takes wchar_t text
  std::printf("wcstod(u\"2.5e3\") = %g, end after %d units\n", w, static_cast<int>(wide_end - wide));
  char16_t units[16];
  NUMERICS_C(_wgcvt)(-0.5, 3, units);
  std::string digits;
  for (const char16_t *u = units; *u; ++u) digits += *u < 0x80 ? static_cast<char>(*u) : '?';
  std::printf("_wgcvt(-0.5, 3) = u\"%s\"\n", digits.c_str());

  const std::string e = FormatE(9.5367431640625e-07, 4);
  std::printf("_EFG_Format %%.4e: %s\n", e.c_str());
  return 0;
}
