/* Types shared by the numerics libraries and their clients (C and C++).
 *
 * numerics_stk and numerics_reg export the same entry points; in numerics_reg the C-level functions carry
 * a trailing underscore (sin_), the six special values a leading one (___d_infinity). On i386 the C-level
 * functions of numerics_reg take their first integer and pointer arguments in EAX, EDX, ECX (regparm(3));
 * a client of numerics_reg defines NUMERICS_REG before including numerics.h (pkg-config does it). */
#ifndef NUMERICS_TYPES_H
#define NUMERICS_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>
#include <wchar.h>

#if defined(NUMERICS_REG) && defined(__i386__)
#define NUMERICS_CLEVEL __attribute__((regparm(3)))
#else
#define NUMERICS_CLEVEL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The 80-bit extended real, ten bytes little-endian: bytes 0-7 the 64-bit significand with its explicit
   integer bit (bit 63), bytes 8-9 the sign (bit 15) and the 15-bit exponent biased by 16383. */
typedef struct ExtendedReal {
  unsigned char bytes[10];
} ExtendedReal;

/* A math error code: function index (bits 0-4), one kind bit, substitute-result bits. */
typedef int MathErrorCode;

enum {
  FUNC_MASK = 0x001F,
  M_DOMAIN = 0x0040,
  M_SING = 0x0080,
  M_OVERFLOW = 0x0100,
  M_PLOSS = 0x0200,
  M_TLOSS = 0x0400,
  M_UNDERFLOW = 0x0800,
  V_NEG_HUGEVAL = 0x1000,
  V_ZERO = 0x2000,
  V_ONE = 0x4000,
  V_HUGEVAL = 0x8000
};

enum {
  FUNC_ACOS = 1, FUNC_ASIN, FUNC_SQRT, FUNC_EXP, FUNC_COSH, FUNC_SINH, FUNC_POW, FUNC_ACOSH,
  FUNC_LOG2, FUNC_LOG, FUNC_LOG10, FUNC_ATANH, FUNC_ATAN2, FUNC_IPOW, FUNC_DPOWI, FUNC_COS,
  FUNC_SIN, FUNC_TAN, FUNC_Y0, FUNC_Y1, FUNC_YN, FUNC_MOD, FUNC_COTAN
};

/* The `type` of a MathExceptionRecord. */
enum MathErrorKind { DOMAIN = 1, SING = 2, OVERFLOW = 3, UNDERFLOW = 4, TLOSS = 5, PLOSS = 6 };

/* The record handed to the error handler; user handlers read and write it. */
typedef struct MathExceptionRecord {
  int type;           /* MathErrorKind */
  const char *name;   /* the failing function's name */
  double first_arg;
  double second_arg;  /* a copy of first_arg for one-argument functions */
  double retval;      /* the substitute result; the handler may replace it */
} MathExceptionRecord;

/* Returns non-zero when it dealt with the error (no message, errno untouched). */
typedef int (*MathHandler)(MathExceptionRecord *);

/* Class codes of _FDClass, _FSClass, _FLClass. */
enum FloatClass { CLASS_ZERO = 0, CLASS_DENORMAL = 1, CLASS_NORMAL = 2, CLASS_NAN = 3, CLASS_INFINITY = 4 };

/* The complex values of the Fortran intrinsics, real part first. The complex intrinsics take complex
   arguments by value, write a complex result into the area whose address the caller passes first, and
   return that address: ComplexDouble *IF_C16Mul(ComplexDouble *result, ComplexDouble a, ComplexDouble b).
   This is the same in both builds. ComplexFloat is the C8 kind, ComplexDouble the C16 kind and also the
   C32 kind, whose extended real has the double format here (the C32 entry points give exactly what the
   C16 ones give). */
typedef struct ComplexFloat {
  float re, im;
} ComplexFloat;

typedef struct ComplexDouble {
  double re, im;
} ComplexDouble;

#ifdef __cplusplus
}
#endif

#endif
