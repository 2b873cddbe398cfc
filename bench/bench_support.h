// What every benchmark program shares: the stk build reached through its handle (so our functions and
// the system's never collide), our exports as callable pointers, and the path switch.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "numerics_client.h"

namespace bench {

using numerics_client::Build;
using numerics_client::Function;
using numerics_client::LoadedLibrary;

inline const LoadedLibrary &Lib() {
  static const LoadedLibrary *lib = [] {
    auto *l = new LoadedLibrary(Build::Stk, NUMERICS_LIB_DIR);
    if (!l->handle()) {
      std::fprintf(stderr, "%s\n", l->error().c_str());
      std::exit(1);
    }
    return l;
  }();
  return *lib;
}

// An export of the stk build (SysV on x86_64, where the benchmarks run).
template <class Sig>
Function<Sig> Ours(const char *name) {
  void *address = Lib().Address(name);
  if (!address) {
    std::fprintf(stderr, "%s not found\n", name);
    std::exit(1);
  }
  return Function<Sig>(address, false);
}

// Selects the x87 (true) or the software path of the elementary functions.
inline void SetX87(bool on) { *static_cast<unsigned char *>(Lib().RuntimeSymbol("__real87")) = on ? 1 : 0; }

}  // namespace bench
