/* The runtime stand-in's per-thread state on Win32 as a program with many threads sees it, with
 * cruntime_stk.dll loaded at run time (LoadLibrary, GetProcAddress) from the program's folder:
 *   runtime_threads last-error     every service keeps the caller's GetLastError, on a thread's first use
 *                                  (its state is allocated) and later ones
 *   runtime_threads threads <n>    <n> threads, 16 at a time, each using the runtime and ending: the
 *                                  private bytes stay flat (each thread's state is freed at its end)
 *   runtime_threads unload <n>     <n> cycles of LoadLibrary, 8 threads using the runtime and staying
 *                                  alive, FreeLibrary, the threads ending: the private bytes stay flat
 *                                  (the DLL frees every thread's state when it is unloaded)
 * The private bytes (the committed private memory) are measured after a tenth of the run (the process's own heaps and Wine's settle
 * first) and at its end; the growth allowed is a small fraction of what a leak of one state per thread
 * (about 520 bytes) gives. Prints "all checks passed". */
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef char *(*CvtBufferFn)(void);
typedef void (*VoidFn)(void);
typedef unsigned (*RaisedFn)(void);
typedef void (*SetFn)(void);

static HMODULE runtime;
static CvtBufferFn cvt_buffer;
static VoidFn div_zero, clear_raised, set_edom;
static RaisedFn raised;
static int failures;

static void Check(int ok, const char *what) {
  if (!ok) {
    printf("FAIL %s\n", what);
    ++failures;
  }
}

static int Load(void) {
  runtime = LoadLibraryA("cruntime_stk.dll");
  if (runtime == NULL) {
    printf("FAIL cruntime_stk.dll does not load (error %lu)\n", GetLastError());
    return 0;
  }
  cvt_buffer = (CvtBufferFn)(void (*)(void))GetProcAddress(runtime, "__CVTBuffer");
  div_zero = (VoidFn)(void (*)(void))GetProcAddress(runtime, "F8DivZero");
  clear_raised = (VoidFn)(void (*)(void))GetProcAddress(runtime, "cruntime_clear_raised");
  raised = (RaisedFn)(void (*)(void))GetProcAddress(runtime, "cruntime_raised");
  set_edom = (VoidFn)(void (*)(void))GetProcAddress(runtime, "__set_EDOM");
  if (!cvt_buffer || !div_zero || !clear_raised || !raised || !set_edom) {
    printf("FAIL cruntime_stk.dll lacks a service\n");
    return 0;
  }
  return 1;
}

static SIZE_T PrivateBytes(void) {
  PROCESS_MEMORY_COUNTERS_EX pmc;
  memset(&pmc, 0, sizeof pmc);
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&pmc, sizeof pmc)) return 0;
  /* The committed private memory, what Windows shows as private bytes (PagefileUsage equals
     PrivateUsage there; Wine fills in only the former). */
  return pmc.PagefileUsage;
}

/* ---- GetLastError ---- */

enum { kMarker = 0x1234ABCD };
static const struct {
  const char *what;
  int service;
} kServices[] = {
    {"__CVTBuffer", 0}, {"F8DivZero", 1}, {"cruntime_raised", 2}, {"cruntime_clear_raised", 3}, {"__set_EDOM", 4},
};

static void Call(int service) {
  switch (service) {
    case 0: cvt_buffer()[0] = 'x'; break;
    case 1: div_zero(); break;
    case 2: (void)raised(); break;
    case 3: clear_raised(); break;
    default: set_edom(); break;
  }
}

static DWORD WINAPI LastErrorThread(LPVOID arg) {
  const int service = (int)(INT_PTR)arg;
  char what[128];
  for (int use = 0; use < 2; ++use) {  /* the first use allocates the thread's state */
    SetLastError(kMarker);
    Call(service);
    DWORD e = GetLastError();
    snprintf(what, sizeof what, "%s on a thread's %s use: GetLastError %lu, the caller set %lu",
             kServices[service].what, use ? "second" : "first", (unsigned long)e, (unsigned long)kMarker);
    Check(e == kMarker, what);
  }
  return 0;
}

static void LastError(void) {
  for (size_t i = 0; i < sizeof kServices / sizeof kServices[0]; ++i) {
    HANDLE t = CreateThread(NULL, 0, LastErrorThread, (LPVOID)(INT_PTR)i, 0, NULL);
    Check(t != NULL, "CreateThread");
    if (t == NULL) continue;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
}

/* ---- threads that end ---- */

static DWORD WINAPI UseAndEnd(LPVOID arg) {
  (void)arg;
  cvt_buffer()[0] = 'T';
  div_zero();
  return raised() == 0;  /* 0: the flag was recorded */
}

static void RunBatch(int count) {
  HANDLE t[16];
  for (int i = 0; i < count; ++i) t[i] = CreateThread(NULL, 64 * 1024, UseAndEnd, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  for (int i = 0; i < count; ++i) {
    if (t[i] == NULL) {
      Check(0, "CreateThread");
      continue;
    }
    WaitForSingleObject(t[i], INFINITE);
    DWORD code = 1;
    GetExitCodeThread(t[i], &code);
    if (code != 0) Check(0, "a thread's raiser flag");
    CloseHandle(t[i]);
  }
}

static void Growth(const char *what, SIZE_T before, SIZE_T after, SIZE_T limit, int units) {
  long long growth = (long long)after - (long long)before;
  printf("%s: private bytes %lu -> %lu (%+lld bytes over %d)\n", what, (unsigned long)before,
         (unsigned long)after, growth, units);
  char text[160];
  snprintf(text, sizeof text, "%s: private bytes grew by %lld, more than %lu", what, growth, (unsigned long)limit);
  Check(growth <= (long long)limit, text);
}

static void Threads(int n) {
  const int warm = n / 10;
  SIZE_T before = 0;
  for (int done = 0; done < n; done += 16) {
    if (done >= warm && before == 0) before = PrivateBytes();
    RunBatch(n - done < 16 ? n - done : 16);
  }
  /* A leak of one state per thread would be about (n - warm) * 520 bytes. */
  Growth("threads", before, PrivateBytes(), (SIZE_T)(n - warm) * 520 / 8, n - warm);
}

/* ---- unloading while threads live ---- */

static HANDLE release, used;
static DWORD WINAPI UseAndWait(LPVOID arg) {
  (void)arg;
  cvt_buffer()[0] = 'U';
  div_zero();
  ReleaseSemaphore(used, 1, NULL);
  WaitForSingleObject(release, INFINITE);  /* alive while the DLL is unloaded */
  return 0;
}

static void Unload(int cycles) {
  const int warm = cycles / 10;
  SIZE_T before = 0;
  release = CreateEventA(NULL, TRUE, FALSE, NULL);
  used = CreateSemaphoreA(NULL, 0, 8, NULL);
  for (int c = 0; c < cycles; ++c) {
    if (c == warm) before = PrivateBytes();
    if (!Load()) return;
    ResetEvent(release);
    HANDLE t[8];
    for (int i = 0; i < 8; ++i) t[i] = CreateThread(NULL, 64 * 1024, UseAndWait, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
    /* Every thread has its state in the runtime before the DLL goes. */
    for (int i = 0; i < 8; ++i) {
      if (t[i] != NULL) WaitForSingleObject(used, INFINITE);
    }
    Check(FreeLibrary(runtime) != 0, "FreeLibrary");
    SetEvent(release);
    for (int i = 0; i < 8; ++i) {
      if (t[i] == NULL) {
        Check(0, "CreateThread");
        continue;
      }
      WaitForSingleObject(t[i], INFINITE);
      CloseHandle(t[i]);
    }
  }
  Growth("unload", before, PrivateBytes(), (SIZE_T)(cycles - warm) * 8 * 520 / 8, (cycles - warm) * 8);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    printf("FAIL usage: runtime_threads last-error | threads <n> | unload <n>\n");
    return 2;
  }
  if (strcmp(argv[1], "last-error") == 0) {
    if (Load()) LastError();
  } else if (strcmp(argv[1], "threads") == 0 && argc == 3) {
    if (Load()) Threads(atoi(argv[2]));
  } else if (strcmp(argv[1], "unload") == 0 && argc == 3) {
    Unload(atoi(argv[2]));
  } else {
    printf("FAIL usage: runtime_threads last-error | threads <n> | unload <n>\n");
    return 2;
  }
  if (failures == 0) printf("all checks passed\n");
  return failures != 0;
}
