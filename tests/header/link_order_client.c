/* A client linked with the system libm ahead of this library (-lm first on its link line) that reaches
   this library through numerics.h all the same: its handler is called with the failing function's name
   and kind, and the library's substitute results come back bit for bit (libm would return a NaN for
   sqrt(-1) and acos(2) and call no handler at all); numerics_cabs and numerics_wcstod on 16-bit text
   reach it too. Built as C and, through link_order_client.cpp, as C++, where std::sqrt and std::log
   of <cmath> reach the library as well. Exits non-zero on a mismatch. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#ifdef __cplusplus
#include <cmath>
#endif

#include "numerics.h"

/* The handler's record is volatile: <math.h> declares sqrt and the others "leaf" (they return to this
   translation unit only by returning), so GCC may take a static that only the handler writes to be
   unchanged across the call. */
static volatile int calls;
static const char *volatile called_name;
static volatile int called_kind;

static int record_call(MathExceptionRecord *record) {
  calls = calls + 1;
  called_name = record->name;
  called_kind = record->type;
  return 1; /* dealt with: the library returns the substitute it put in retval */
}

static int failures;

static void check(const char *call, double result, const char *name, int kind, uint64_t bits) {
  uint64_t got;
  memcpy(&got, &result, sizeof got);
  const int want_calls = name ? 1 : 0;
  const int record_wrong = name && (strcmp(called_name, name) != 0 || called_kind != kind);
  if (got != bits || calls != want_calls || record_wrong) {
    printf("FAIL %s: 0x%016llX, %d handler call(s) (%s, kind %d); want 0x%016llX, %d (%s, kind %d)\n", call,
           (unsigned long long)got, calls, calls ? called_name : "-", calls ? called_kind : 0,
           (unsigned long long)bits, want_calls, name ? name : "-", kind);
    ++failures;
  }
}

/* Resets the handler's record, evaluates the call, checks it. */
#define CHECK(call, name, kind, bits) check(#call, (calls = 0, (call)), name, kind, bits)

static volatile double minus_one = -1.0, zero = 0.0, two = 2.0, three = 3.0, four = 4.0;

int main(void) {
  NUMERICS_C(_set_matherr)(record_call);
  CHECK(NUMERICS_C(sqrt)(minus_one), "sqrt", DOMAIN, 0x0000000000000000ull);
  CHECK(NUMERICS_C(acos)(two), "acos", DOMAIN, 0x0000000000000000ull);
  CHECK(NUMERICS_C(log)(zero), "log", SING, 0xFFF0000000000000ull);
  CHECK(NUMERICS_C(atan2)(zero, zero), "atan2", DOMAIN, 0x0000000000000000ull);
  CHECK(NUMERICS_C(pow)(zero, minus_one), "pow", DOMAIN, 0x7FF0000000000000ull);
  CHECK(NUMERICS_C(strtod)("0.5", NULL), NULL, 0, 0x3FE0000000000000ull);
  ComplexDouble z = {three, four};
  CHECK(numerics_cabs(z), NULL, 0, 0x4014000000000000ull);
  CHECK(numerics_wcstod(u"0.25", NULL), NULL, 0, 0x3FD0000000000000ull);
#if defined(__cplusplus) && !defined(NUMERICS_REG)
  CHECK(std::sqrt(minus_one), "sqrt", DOMAIN, 0x0000000000000000ull);
  CHECK(std::log(zero), "log", SING, 0xFFF0000000000000ull);
#endif
  NUMERICS_C(_set_matherr)(NULL);
  if (failures == 0) printf("ok\n");
  return failures != 0;
}
