/* Types shared by the numerics libraries and their clients (C and C++).
 *
 * numerics_stk and numerics_reg export the same entry points; in numerics_reg the C-level functions carry
 * a trailing underscore (sin_), the six special values a leading one (___d_infinity). On i386 the C-level
 * functions of numerics_reg take their first integer and pointer arguments in EAX, EDX, ECX (regparm(3));
 * a client of numerics_reg defines NUMERICS_REG before including numerics.h (pkg-config does it). */
#ifndef NUMERICS_TYPES_H
#define NUMERICS_TYPES_H

/* NUMERICS_MSVC: a compiler of the MSVC dialect without GCC's extensions (MSVC, clang-cl, clang for an
   -msvc target), which has no asm labels and no regparm. It calls numerics_stk, through the C names that
   the import library numerics_stk.lib maps to the '@' and renamed exports (IF_DSIN to IF@DSIN,
   numerics_strtod to strtod), and needs nothing of the C runtime's headers. Every function of this
   header is __cdecl there, whatever the compiler's default convention (/Gz, /Gr, /Gv). */
#if defined(_WIN32) && defined(_MSC_VER) && !defined(__GNUC__)
#define NUMERICS_MSVC 1
#define NUMERICS_CDECL __cdecl
#if defined(NUMERICS_REG)
#error "numerics_reg's C-level exports take their first arguments in registers (regparm(3)), which this compiler cannot declare: call numerics_stk"
#endif
#else
#define NUMERICS_CDECL
#endif

#include <stddef.h>
#include <stdint.h>
#if !defined(NUMERICS_MSVC)
#include <time.h>
/* Wide text is 16-bit units, char16_t: built into C++, from <uchar.h> in C, so u"..." literals pass as
   they are. (The Win32 header declares wide text as wchar_t.) */
#ifndef __cplusplus
#include <uchar.h>
#endif
#endif

/* The time_t of the library, whatever the client's: difftime takes its times in it. With the GNU C library
   that is long, 64 bits on x86_64 and 32 bits on i386. A client on i386 may choose a 64-bit time_t
   (-D_TIME_BITS=64, which makes the C library define __USE_TIME_BITS64); NUMERICS_CLIENT_TIME64 then says
   that the client's time_t is not the library's, and numerics.h declares difftime only as
   numerics_difftime(NumericsTime, NumericsTime) (difftime_ in numerics_reg takes NumericsTime too), so
   that no declaration passes the library a time of the wrong size. The client's own difftime is then the
   C library's. */
#if defined(NUMERICS_MSVC)
/* The DLL's time_t is mingw-w64's, 32 bits; MSVC's time_t has 64 unless _USE_32BIT_TIME_T. */
typedef long NumericsTime;
#elif defined(__GLIBC__)
typedef long NumericsTime;
#if defined(__USE_TIME_BITS64)
#define NUMERICS_CLIENT_TIME64 1
#endif
#else
typedef time_t NumericsTime;
#endif

#if defined(NUMERICS_MSVC)
#define NUMERICS_CLEVEL __cdecl
#elif defined(NUMERICS_REG) && defined(__i386__)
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

/* The 80-bit support routines (__FLDA ... __iLDFS) have the same names and the same calling sequence in
   both builds: the plain C convention of the target, never regparm.

   The value-level entries ___LDA, ___LDM and ___LDD take each operand as two arguments, its 64-bit
   significand (unsigned long long) and its sign/exponent word (unsigned; only the low 16 bits count), and
   return the result as an ExtendedReal by value:
     ExtendedReal ___LDA(unsigned long long a_sig, unsigned a_se, unsigned long long b_sig, unsigned b_se);
   x86_64: a_sig in RDI, a_se in ESI, b_sig in RDX, b_se in ECX; the result's significand comes back in
     RAX and its sign/exponent word in DX. No memory is touched.
   i386: the caller passes the address of a ten-byte result slot as a hidden first stack argument, then
     a_sig (two words, low first), a_se, b_sig, b_se on the stack (24 bytes); the entry writes the result
     to the slot, returns its address in EAX and pops the hidden argument (ret 4); the caller pops the
     rest. This is the target's ordinary convention for a function returning a structure, so a C
     declaration like the one above calls it correctly. */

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

/* The `type` of a MathExceptionRecord. The Win32 C runtime's <math.h> defines DOMAIN ... PLOSS as macros
   with these same values (1 to 6); included before this header, it keeps them and the enumeration
   takes other names. */
#if defined(DOMAIN) && defined(SING) && defined(OVERFLOW) && defined(UNDERFLOW) && defined(TLOSS) && defined(PLOSS)
enum MathErrorKind {
  NUMERICS_DOMAIN = DOMAIN, NUMERICS_SING = SING, NUMERICS_OVERFLOW = OVERFLOW,
  NUMERICS_UNDERFLOW = UNDERFLOW, NUMERICS_TLOSS = TLOSS, NUMERICS_PLOSS = PLOSS
};
#else
enum MathErrorKind { DOMAIN = 1, SING = 2, OVERFLOW = 3, UNDERFLOW = 4, TLOSS = 5, PLOSS = 6 };
#endif

/* The record handed to the error handler; user handlers read and write it. */
typedef struct MathExceptionRecord {
  int type;           /* MathErrorKind */
  const char *name;   /* the failing function's name */
  double first_arg;
  double second_arg;  /* a copy of first_arg for one-argument functions */
  double retval;      /* the substitute result; the handler may replace it */
} MathExceptionRecord;

/* Returns non-zero when it dealt with the error (no message, errno untouched). */
typedef int (NUMERICS_CDECL *MathHandler)(MathExceptionRecord *);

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


/* ---- decimal text conversion ---- */

/* The status of __Strtold and __wStrtold: a kind in the low bits, SCAN_NEGATIVE for a minus sign (never
   with SCAN_FINITE, whose value carries its own sign). */
typedef int TextScanStatus;
enum {
  SCAN_ZERO = 0,      /* zero, or no number found: the value is all ten bytes zero */
  SCAN_NAN = 1,       /* "nan": exponent 0x7FFF, significand 0x8000000000000000, the text's sign */
  SCAN_INFINITY = 2,  /* "inf", "infinity": exponent 0x7FFF, significand 0, the text's sign */
  SCAN_FINITE = 3,    /* a non-zero value whose first digit's decimal exponent lies within -4932..4932 */
  SCAN_UNDERFLOW = 4, /* that exponent below -4932: the value as computed (denormal or zero) */
  SCAN_OVERFLOW = 5,  /* that exponent above 4932: the value as computed (infinity once scaling overflows) */
  SCAN_KIND_MASK = 0x7F,
  SCAN_NEGATIVE = 0x80
};

/* Directs __LDcvt and receives its results. The text the conversion stands for is the buffer's first
   lead_chars characters, lead_zeros "0" characters, the next tail_chars buffer characters, tail_zeros
   "0" characters: the zero runs are counts, never written into the buffer. */
typedef struct ConversionControl {
  int digits;          /* precision: after the point (F), significant (G), after the first scale digits (E) */
  int scale;           /* E: digits before the point (1 for %e; <= 0 gives "0." and -scale zeros);
                          F: added to the decimal exponent (0 for %f) */
  int flags;           /* CVT_* below; __LDcvt adds CVT_SPECIAL */
  int exponent_char;   /* written (low byte) before the exponent's sign in the E style; 0 writes none */
  int exponent_width;  /* minimum exponent digits (0 means 3); __LDcvt stores back the width it used */
  int sign;            /* out: -1 when the sign bit is set and the result is not zero, else 0 */
  int point_position;  /* out: the decimal point's position relative to the first written digit */
  int lead_chars;      /* out: the four pieces of the text, as above */
  int lead_zeros;
  int tail_chars;
  int tail_zeros;
} ConversionControl;

enum {
  CVT_E = 0x01,            /* exponent style (%e) */
  CVT_F = 0x02,            /* fixed style (%f); takes precedence */
  CVT_G = 0x04,            /* %g: fixed or exponent style by the decimal exponent */
  CVT_DIGITS_ONLY = 0x08,  /* no point and no leading "0"; G style always fixed (ecvt, fcvt) */
  CVT_ALT = 0x10,          /* "#": always a point; G style keeps the precision's trailing zeros */
  CVT_EXTENDED = 0x20,     /* an 80-bit argument: 23 significant digits at most instead of 20 */
  CVT_MORE_DIGITS = 0x40,  /* twice the significant-digit limit (40, or 46 with CVT_EXTENDED) */
  CVT_UPPER = 0x80,        /* "NAN", "INF" */
  CVT_SPECIAL = 0x100      /* out: the value was a NaN or an infinity */
};

/* The C runtime's record of one printf conversion, as far as _EFG_Format reads and writes it; the
   reserved bytes belong to the runtime and are left alone. */
typedef struct PrintSpec {
  unsigned char runtime0[4];
  unsigned char flag_bits;      /* offset 4, read: 0x01 "#", 0x02 space, 0x04 "+" */
  unsigned char modifier_bits;  /* offset 5, read: 0x01 the argument is a long double (80 bits in 12 bytes) */
  unsigned char runtime6[6];
  int precision;                /* offset 12, read: -1 when the conversion has none */
  unsigned char runtime16[4];
  int prefix_count;             /* offset 20, read, and raised by one when a sign character is stored */
  unsigned char runtime24[4];
  int lead_chars;               /* offsets 28-40, written: the counts of the ConversionControl */
  int lead_zeros;
  int tail_chars;
  int tail_zeros;
  unsigned char conversion;     /* offset 44, read: the conversion letter */
  unsigned char pad_char;       /* offset 45, written: a blank for NaN and infinity */
  unsigned char runtime46[2];
} PrintSpec;

enum {
  PRINT_ALT = 0x01, PRINT_SPACE = 0x02, PRINT_PLUS = 0x04, /* flag_bits */
  PRINT_LONG_DOUBLE = 0x01                                  /* modifier_bits */
};

/* The runtime's argument pointer: the address of the next argument slot; _EFG_Format advances it by 12
   (long double) or 8 (double). */
typedef unsigned char *PrintArgPointer;

/* The converters the address getters return (__get__cnvs2d, __get_EFG_Format, __get__cnvd2ld); they take
   their arguments as the build's C-level functions do. */
typedef void (NUMERICS_CLEVEL *TextToDoubleConverter)(const char *, double *);
typedef char *(NUMERICS_CLEVEL *EFGFormatter)(char *, PrintArgPointer *, PrintSpec *);
typedef void (NUMERICS_CLEVEL *DoubleToExtendedConverter)(const double *, ExtendedReal *);

#ifdef __cplusplus
}
#endif

#endif
