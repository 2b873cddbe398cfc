/* An MSVC-ABI client of numerics_stk.dll (clang --target=i686-pc-windows-msvc, linked by lld-link with
 * /safeseh against the shipped numerics_stk.lib and cruntime_stk.lib). It is freestanding: no C
 * runtime headers, no C runtime start-up code; what it uses of msvcrt.dll (errno through _errno(), the
 * standard error stream to capture the report line) it declares itself and imports through an import
 * library made for the test.
 *   NUMERICS_MSVC_HEADER defined: the library's declarations come from numerics.h, in MSVC mode (the
 *   '@' names and the renamed ones through the names numerics_stk.lib maps to them: IF_DSIN,
 *   numerics_strtod), compiled as C and as C++ with the stdcall default (/Gz), which the header's
 *   __cdecl declarations must override;
 *   otherwise the client declares what it calls as plain __cdecl functions and data, as a user without
 *   the header does. Both builds run every case on the x87 and on the software paths. */
#define IMPORT __declspec(dllimport)
#ifdef __cplusplus
#define C_NAME extern "C"
#else
#define C_NAME
#endif

typedef unsigned int size_t;

/* What the client takes from msvcrt.dll. */
typedef struct MsvcrtFile {
  char *ptr;
  int cnt;
  char *base;
  int flag;
  int file;
  int charbuf;
  int bufsiz;
  char *tmpfname;
} MsvcrtFile;
#ifdef __cplusplus
extern "C" {
#endif
IMPORT int *__cdecl _errno(void);
IMPORT MsvcrtFile *__cdecl __iob_func(void);
IMPORT MsvcrtFile *__cdecl freopen(const char *, const char *, MsvcrtFile *);
IMPORT MsvcrtFile *__cdecl fopen(const char *, const char *);
IMPORT size_t __cdecl fread(void *, size_t, size_t, MsvcrtFile *);
IMPORT int __cdecl fclose(MsvcrtFile *);
IMPORT int __cdecl fflush(MsvcrtFile *);
IMPORT int __cdecl printf(const char *, ...);
IMPORT int __cdecl strcmp(const char *, const char *);
IMPORT void *__cdecl memcpy(void *, const void *, size_t);
IMPORT void __cdecl exit(int);
#ifdef __cplusplus
}
#endif
enum { kEDOM = 33 };

#if defined(NUMERICS_MSVC_HEADER)
#include "numerics.h"
#define DINFINITY __d_infinity
#else
typedef struct MathExceptionRecord {
  int type;
  const char *name;
  double first_arg;
  double second_arg;
  double retval;
} MathExceptionRecord;
typedef int(__cdecl *MathHandler)(MathExceptionRecord *);
C_NAME IMPORT double __cdecl sqrt(double);
C_NAME IMPORT void __cdecl _set_matherr(MathHandler);
C_NAME IMPORT double __cdecl IF_DSIN(double);  /* IF@DSIN, through numerics_stk.lib's alias */
C_NAME IMPORT const double __d_infinity;
#define DINFINITY __d_infinity
#endif
/* The runtime stand-in's processor flag: 0 selects the software paths. */
C_NAME IMPORT unsigned char __real87;

/* A program that uses floating point defines this for the MSVC linker (the C runtime's start-up code
   would). */
C_NAME int _fltused = 0;

static int failures;
static void Check(int ok, const char *what, const char *path) {
  if (!ok) {
    printf("FAIL %s (%s path)\n", what, path);
    ++failures;
  }
}
static unsigned long long Bits(double x) {
  unsigned long long b;
  memcpy(&b, &x, sizeof b);
  return b;
}

static volatile int handler_calls;
static volatile int accept;
static MathExceptionRecord seen;
static int __cdecl Handler(MathExceptionRecord *record) {
  ++handler_calls;
  seen = *record;
  if (accept) record->retval = 42.0;
  return accept;
}

/* sqrt(-1) with standard error in a file: the result's bits, errno, the line and the handler's record. */
static void SqrtOfMinusOne(const char *path, int accepting, unsigned long long want, int want_errno,
                           const char *want_line) {
  static const char capture[] = "msvc_client.stderr";
  MsvcrtFile *err = __iob_func() + 2;
  char line[128] = "";
  fflush(err);
  Check(freopen(capture, "w", err) != 0, "freopen of stderr", path);
  handler_calls = 0;
  accept = accepting;
  *_errno() = 0;
  double r = sqrt(-1.0);
  int error = *_errno();
  fflush(err);
  freopen("CONOUT$", "w", err);
  MsvcrtFile *f = fopen(capture, "r");
  if (f) {
    size_t n = fread(line, 1, sizeof line - 1, f);
    line[n] = '\0';
    fclose(f);
  }
  Check(Bits(r) == want, accepting ? "sqrt(-1) gives the handler's 42" : "sqrt(-1) gives 0", path);
  Check(error == want_errno, accepting ? "errno untouched by an accepted error" : "errno EDOM through _errno()", path);
  Check(strcmp(line, want_line) == 0, accepting ? "no report line" : "the report line", path);
  Check(handler_calls == 1 && seen.type == 1 && strcmp(seen.name, "sqrt") == 0 &&
        Bits(seen.first_arg) == 0xBFF0000000000000ull, "the handler's record", path);
}

static int Main(void) {
  const unsigned char x87 = __real87;
  for (int soft = 0; soft < 2; ++soft) {
    const char *path = soft ? "software" : "x87";
    __real87 = soft ? 0 : x87;
    _set_matherr(Handler);
    SqrtOfMinusOne(path, 0, 0x0000000000000000ull, kEDOM, "Domain error in sqrt\n");
    SqrtOfMinusOne(path, 1, 0x4045000000000000ull, 0, "");
    _set_matherr(0);
    Check(Bits(IF_DSIN(0.5)) == 0x3FDEAEE8744B05F0ull, "IF_DSIN(0.5) through IF@DSIN", path);
    Check(Bits(DINFINITY) == 0x7FF0000000000000ull, "__d_infinity", path);
#if defined(NUMERICS_MSVC_HEADER)
    char *end = 0;
    static const char text[] = "0.1x";
    Check(Bits(numerics_strtod(text, &end)) == 0x3FB999999999999Aull && end == text + 3,
          "numerics_strtod through strtod", path);
    Check(Bits(numerics_fabs(-2.0)) == 0x4000000000000000ull, "numerics_fabs through fabs", path);
    Check(Bits(IF_DSQRT(4.0)) == 0x4000000000000000ull, "IF_DSQRT(4) through IF@DSQRT", path);
#endif
  }
  __real87 = x87;
  if (failures == 0) printf("all checks passed\n");
  return failures != 0;
}

/* The entry point (lld-link /entry:Start): no C runtime start-up code runs; msvcrt.dll set itself up
   when it was loaded. The process starts with the x87 precision control at 53 bits, as MSVC's C runtime
   leaves it; the library's x87 kernels assume the 64 bits that mingw's start-up code sets (FNINIT), and
   at 53 bits IF@DSIN(0.5) is one unit in the last place off (0x3FDEAEE8744B05F1). The client sets
   64 bits, as the README tells an MSVC user to (_controlfp(_PC_64, _MCW_PC)). */
C_NAME void __cdecl Start(void) {
  __asm__ volatile("fninit");
  exit(Main());
}
