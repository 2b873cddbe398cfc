// The DLL's entry point, for cruntime.cpp (inside its extern "C" block): the TLS slot and heap of the
// per-thread state (win32/thread_state.h).
#pragma once

// The TLS slot and the states' heap live as long as the DLL; a thread's state ends with the thread, or
// with the DLL when it is unloaded first (TlsFree clears the slot in every thread).
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      state_heap = HeapCreate(0, 0, 0);
      if (state_heap == nullptr) return FALSE;
      tls_slot = TlsAlloc();
      if (tls_slot == TLS_OUT_OF_INDEXES) {
        HeapDestroy(state_heap);
        return FALSE;
      }
      return TRUE;
    case DLL_THREAD_DETACH:
      FreeState();
      break;
    case DLL_PROCESS_DETACH:
      if (reserved == nullptr) {  // FreeLibrary: the process goes on without this DLL
        TlsFree(tls_slot);
        HeapDestroy(state_heap);  // every thread's state, the living threads' too
      }
      break;
  }
  return TRUE;
}
