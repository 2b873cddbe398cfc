/* The runtime stand-in: the services of the tool set's C runtime that the numerics libraries import.
 *
 * Built twice from this source, cruntime_stk and cruntime_reg; in cruntime_reg on i386 the services that
 * take integers or pointers take them in registers (regparm(3)), as the reg build's C functions do.
 *
 * Environment: CRUNTIME_NO_X87=1 (any value but empty or "0") makes the runtime report no x87 from the
 * start (__real87 and __8087 are 0), so a whole program runs the software paths. */
#ifndef CRUNTIME_H
#define CRUNTIME_H

#include <stddef.h>
#include <stdio.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t: wide text is 16-bit units */
#endif

#if defined(NUMERICS_REG) && defined(__i386__)
#define CRUNTIME_CALL __attribute__((regparm(3)))
#else
#define CRUNTIME_CALL
#endif

/* Data of the stand-in as its clients see it: imported from the DLL on Win32. */
#if defined(_WIN32) && !defined(CRUNTIME_DEFINES_TABLE)
#define CRUNTIME_DATA __declspec(dllimport)
#else
#define CRUNTIME_DATA
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Processor flags: read at each use, writable (write 0 to __real87 to select the software paths). */
extern CRUNTIME_DATA unsigned char __real87;   /* non-zero: an x87 is present */
extern CRUNTIME_DATA unsigned char __8087;     /* non-zero: an x87 status word exists */
extern CRUNTIME_DATA unsigned char __chipbug;  /* bit 0: the processor has the FDIV flaw (never set by the runtime) */

/* Guarded x87 operations, correct on every processor. Operands are passed as long double values (the x87
   format); each returns what the instruction leaves in the top stack entry.
   __fdiv_fpr: operation 13 divides the second entry by the top (second / top), 15 the top by the second. */
long double __fdiv_fpr(int operation, long double top, long double second) CRUNTIME_CALL;
long double __fpatan_wrap(long double y, long double x);  /* FPATAN: atan(y / x), quadrant from the signs */
long double __fptan_chk(long double x);                   /* FPTAN: the partial tangent (1.0 is pushed above it);
                                                             an operand out of range (C2 set) comes back as it was */

/* Remainder x - n*y with n = x/y truncated toward zero, any magnitude, exact; *quotient_bits gets the low
   three bits of |n| carrying n's sign (so quotient_bits & 7 is n modulo 8 in two's complement). A NaN
   remainder (an invalid operation such as an infinite x or a zero y, or a NaN operand) has quotient
   bits 0. The x87 status word afterwards is the one FPREM leaves. */
void __fprem_(double x, double y, int *quotient_bits, double *remainder) CRUNTIME_CALL;

/* errno setters. */
void __set_EDOM(void);
void __set_ERANGE(void);

/* HUGE_VAL: +infinity. */
extern CRUNTIME_DATA const double _HugeValue;

/* Character classes, indexed by code + 1 (index 0 is EOF). */
enum {
  IS_CONTROL = 0x01, IS_SPACE = 0x02, IS_PUNCT = 0x04, IS_HEX = 0x10, IS_DIGIT = 0x20,
  IS_UPPER = 0x40, IS_LOWER = 0x80
};
#ifndef CRUNTIME_DEFINES_TABLE
extern CRUNTIME_DATA const unsigned char _IsTable[257];
#endif

/* The calling thread's conversion buffer, CRUNTIME_CVT_BUFFER_SIZE bytes, aligned for 16-bit
   units (the wide digit forms widen their digits in it). */
#define CRUNTIME_CVT_BUFFER_SIZE 512
char *__CVTBuffer(void);

/* The exact value of a NUL-terminated string of at most 19 decimal digits, as an 80-bit extended real
   written to the ten bytes at out (significand, then sign and exponent, little-endian). */
void __ZBuf2LD(const char *digits, void *out) CRUNTIME_CALL;

/* *x becomes the fraction of x, *integral gets the integral part; both carry the sign of x. */
void __ModF(double *x, double *integral) CRUNTIME_CALL;

/* 2: the standard-error stream (0 and 1: input and output). */
FILE *__get_std_stream(int which) CRUNTIME_CALL;

/* Widens the narrow string src into dst, a 16-bit unit per byte (codes 0..255), the NUL included; dst may
   be the same buffer as src (it is filled from the end). Returns dst. */
char16_t *_atouni(char16_t *dst, const char *src) CRUNTIME_CALL;

/* Narrows the 16-bit units of src, up to and including the terminating zero unit, into dst, a byte per
   unit, writing at most size bytes. Returns the count of bytes written before the terminating zero (size
   when the zero did not fit), or (size_t)-1 at a unit above 255, which has no narrow form (the bytes
   before it are written). Does not depend on any locale. */
size_t _unitoa(char *dst, const char16_t *src, size_t size) CRUNTIME_CALL;

/* Raisers: record an invalid-operation, division-by-zero or overflow exception (sticky, per thread). */
void F8InvalidOp(void);
void F8DivZero(void);
void F8OverFlow(void);

/* Reading and clearing the calling thread's recorded exceptions (for tests and tools). */
enum { CRUNTIME_INVALID = 1, CRUNTIME_DIVZERO = 2, CRUNTIME_OVERFLOW = 4 };
unsigned cruntime_raised(void);
void cruntime_clear_raised(void);

#ifdef __cplusplus
}
#endif

#endif
