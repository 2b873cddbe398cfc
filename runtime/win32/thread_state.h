// The runtime's per-thread state on Windows, for cruntime.cpp (inside its anonymous namespace; the
// services reach it through RaisedFlags and CvtBuffer, there); DllMain (win32/dllmain.h) sets it up.
#pragma once

// The calling thread's raiser flags and conversion buffer. A DLL keeps them in a TLS slot of its own,
// allocated at the thread's first use and freed when the thread ends (DllMain): thread_local there
// would be the compiler's emulation, which needs the threads library and exports its control variables.
// The states come from a heap of the DLL's own, so that unloading the DLL (FreeLibrary) while threads
// that used it live on frees theirs too, with the heap: those threads' DLL_THREAD_DETACH never comes.
struct ThreadState {
  unsigned raised;
  alignas(char16_t) char cvt[CRUNTIME_CVT_BUFFER_SIZE];
};
DWORD tls_slot = TLS_OUT_OF_INDEXES;
HANDLE state_heap = nullptr;
ThreadState no_memory_state;  // shared by threads whose own state could not be allocated

ThreadState *State() {
  const DWORD last_error = GetLastError();  // TlsGetValue resets it; the caller's stays as it was
  ThreadState *s = static_cast<ThreadState *>(TlsGetValue(tls_slot));
  if (s == nullptr) {
    s = static_cast<ThreadState *>(HeapAlloc(state_heap, HEAP_ZERO_MEMORY, sizeof(ThreadState)));
    if (s == nullptr || !TlsSetValue(tls_slot, s)) {
      if (s != nullptr) HeapFree(state_heap, 0, s);
      s = &no_memory_state;
    }
  }
  SetLastError(last_error);
  return s;
}

void FreeState() {
  void *s = TlsGetValue(tls_slot);
  if (s != nullptr && s != &no_memory_state) HeapFree(state_heap, 0, s);
  TlsSetValue(tls_slot, nullptr);
}
