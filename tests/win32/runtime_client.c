/* The runtime stand-in under Win32, seen by a client of the same C runtime (msvcrt): errno, the report
 * line on the program's standard error, the handler record, the raiser flags and conversion buffer per
 * thread, and CRUNTIME_NO_X87. Built for both builds (NUMERICS_REG); every case runs on the x87 and on
 * the software paths (__real87 = 0).
 *   runtime_client            the cases
 *   runtime_client no-x87     only that the runtime reports no x87 (run with CRUNTIME_NO_X87=1) */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "cruntime.h"
#include "numerics.h"

static int failures = 0;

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

/* What the handler saw; it declines (returns 0), so the library still writes the line and sets errno. */
static volatile int handler_calls;
static MathExceptionRecord seen;

static int Recorder(MathExceptionRecord *record) {
  ++handler_calls;
  seen = *record;
  return 0;
}

enum { F_SQRT, F_LOG, F_POW, F_STRTOD };
struct Case {
  int function;
  const char *what;
  unsigned long long result;
  int error;              /* errno afterwards */
  const char *line;       /* on stderr, "" for none */
  int type;               /* of the record; 0: no handler call */
  const char *name;
  double first, second;
  unsigned long long retval;
};

static const struct Case kCases[] = {
  {F_SQRT, "sqrt(-1)", 0x0000000000000000ull, EDOM, "Domain error in sqrt\n", 1, "sqrt", -1.0, -1.0, 0x0000000000000000ull},
  {F_LOG, "log(0)", 0xFFF0000000000000ull, ERANGE, "Argument singularity in log\n", 2, "log", 0.0, 0.0, 0xFFF0000000000000ull},
  {F_POW, "pow(0, -1)", 0x7FF0000000000000ull, EDOM, "Domain error in pow\n", 1, "pow", 0.0, -1.0, 0x7FF0000000000000ull},
  {F_STRTOD, "strtod(\"1e999\")", 0x7FF0000000000000ull, ERANGE, "", 0, NULL, 0.0, 0.0, 0},
};

static double Call(int function, char **end) {
  static const char text[] = "1e999";
  switch (function) {
    case F_SQRT: return NUMERICS_C(sqrt)(-1.0);
    case F_LOG: return NUMERICS_C(log)(0.0);
    case F_POW: return NUMERICS_C(pow)(0.0, -1.0);
    default: return numerics_strtod(text, end);
  }
}

/* The standard error stream goes to a file while the case runs: the line the DLL writes through the C
   runtime's stderr must be in it. */
static void RunCase(const struct Case *c, const char *path, const char *capture) {
  char line[256] = "";
  char *end = NULL;
  fflush(stderr);
  if (freopen(capture, "w", stderr) == NULL) {
    Check(0, "freopen of stderr", path);
    return;
  }
  handler_calls = 0;
  errno = 0;
  const double r = Call(c->function, &end);
  const int error = errno;
  fflush(stderr);
  freopen("CONOUT$", "w", stderr);
  FILE *f = fopen(capture, "r");
  if (f) {
    size_t n = fread(line, 1, sizeof line - 1, f);
    line[n] = '\0';
    fclose(f);
  }
  char what[128];
  snprintf(what, sizeof what, "%s: result", c->what);
  Check(Bits(r) == c->result, what, path);
  snprintf(what, sizeof what, "%s: errno %d, expected %d", c->what, error, c->error);
  Check(error == c->error, what, path);
  snprintf(what, sizeof what, "%s: report line \"%s\"", c->what, line);
  Check(strcmp(line, c->line) == 0, what, path);
  if (c->type == 0) {
    snprintf(what, sizeof what, "%s: no handler call", c->what);
    Check(handler_calls == 0, what, path);
    Check(c->function != F_STRTOD || end != NULL, "strtod's end pointer", path);
    return;
  }
  snprintf(what, sizeof what, "%s: one handler call", c->what);
  Check(handler_calls == 1, what, path);
  snprintf(what, sizeof what, "%s: the record", c->what);
  Check(seen.type == c->type && seen.name != NULL && strcmp(seen.name, c->name) == 0 &&
        Bits(seen.first_arg) == Bits(c->first) && Bits(seen.second_arg) == Bits(c->second) &&
        Bits(seen.retval) == c->retval, what, path);
}

/* A second thread starts with no raiser flags and its own conversion buffer. */
struct ThreadView {
  unsigned raised_at_start, raised_after;
  char *buffer;
};

static DWORD WINAPI OtherThread(LPVOID arg) {
  struct ThreadView *v = (struct ThreadView *)arg;
  v->raised_at_start = cruntime_raised();
  F8DivZero();
  v->raised_after = cruntime_raised();
  v->buffer = __CVTBuffer();
  v->buffer[0] = 'T';
  return 0;
}

static void PerThread(void) {
  cruntime_clear_raised();
  F8InvalidOp();
  char *mine = __CVTBuffer();
  mine[0] = 'M';
  struct ThreadView v = {99, 99, NULL};
  HANDLE t = CreateThread(NULL, 0, OtherThread, &v, 0, NULL);
  Check(t != NULL, "CreateThread", "-");
  if (t == NULL) return;
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  Check(v.raised_at_start == 0, "a new thread's raiser flags are clear", "-");
  Check(v.raised_after == CRUNTIME_DIVZERO, "the new thread's own flag", "-");
  Check(cruntime_raised() == CRUNTIME_INVALID, "this thread's flags after the other's", "-");
  Check(v.buffer != NULL && v.buffer != mine, "a conversion buffer per thread", "-");
  Check(mine[0] == 'M' && __CVTBuffer() == mine, "this thread's buffer kept", "-");
  Check(((size_t)mine & 1) == 0, "the buffer aligned for 16-bit units", "-");
  cruntime_clear_raised();
}

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "no-x87") == 0) {
    Check(__real87 == 0 && __8087 == 0, "CRUNTIME_NO_X87=1: no x87 reported", "-");
    if (failures == 0) printf("all checks passed\n");
    return failures != 0;
  }
  Check(__real87 == 1 && __8087 == 1, "an x87 reported", "-");
  char capture[MAX_PATH];
  snprintf(capture, sizeof capture, "%s.stderr", argv[0]);
  NUMERICS_C(_set_matherr)(Recorder);
  for (int soft = 0; soft <= 1; ++soft) {
    __real87 = soft ? 0 : 1;
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) RunCase(&kCases[i], soft ? "software" : "x87", capture);
  }
  __real87 = 1;
  PerThread();
  remove(capture);
  if (failures == 0) printf("all checks passed\n");
  return failures != 0;
}
