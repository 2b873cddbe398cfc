/* A client whose time_t is wider than the library's: built with -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64,
   which on i386 gives it a 64-bit time_t where the library's is 32 bits (on x86_64 both are 64 bits
   anyway). numerics_difftime (and difftime_ in numerics_reg) take the library's NumericsTime and give
   t1 - t0; difftime itself is the C library's there, never bound to the library's 32-bit one (which would
   read the upper half of t1 as t0 and give 5 for difftime(5, 2)). Built as C and, through
   time64_client.cpp, as C++. Exits non-zero on a mismatch. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "numerics.h"

static int failures;

static void check(const char *call, double result, uint64_t bits) {
  uint64_t got;
  memcpy(&got, &result, sizeof got);
  if (got != bits) {
    printf("FAIL %s: 0x%016llX, want 0x%016llX\n", call, (unsigned long long)got, (unsigned long long)bits);
    ++failures;
  }
}

#define CHECK(call, bits) check(#call, (call), bits)

int main(void) {
  /* The case this client is for must be the one it sees. */
  const int wider = sizeof(time_t) > sizeof(NumericsTime);
#if defined(NUMERICS_CLIENT_TIME64)
  const int marked = 1;
#else
  const int marked = 0;
#endif
  if (wider != marked) {
    printf("FAIL: time_t has %d bytes, NumericsTime %d, NUMERICS_CLIENT_TIME64 is %s\n", (int)sizeof(time_t),
           (int)sizeof(NumericsTime), marked ? "defined" : "not defined");
    ++failures;
  }
  volatile NumericsTime five = 5, two = 2, largest = 0x7FFFFFFF, zero = 0;
  CHECK(numerics_difftime(five, two), 0x4008000000000000ull);       /* 3 */
  CHECK(numerics_difftime(two, five), 0xC008000000000000ull);       /* -3 */
  CHECK(numerics_difftime(largest, zero), 0x41DFFFFFFFC00000ull);   /* 2147483647 */
  CHECK(NUMERICS_C(difftime)(five, two), 0x4008000000000000ull);
  volatile time_t t1 = 5, t0 = 2;
  CHECK(difftime(t1, t0), 0x4008000000000000ull);
  if (failures == 0) printf("ok: time_t %d bytes, NumericsTime %d\n", (int)sizeof(time_t), (int)sizeof(NumericsTime));
  return failures != 0;
}
