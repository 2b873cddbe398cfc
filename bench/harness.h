// What every benchmark program shares: the library loaded through its handle (numerics_stk; on x86_64
// both builds take their arguments alike), exports looked up by their list name, the x87 switch, the
// argument sets and the throughput loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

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

template <class Sig>
Function<Sig> Ours(const char *name) {
  void *address = Lib().Address(name);
  if (!address) {
    std::fprintf(stderr, "%s not found\n", name);
    std::exit(1);
  }
  return Function<Sig>(address, false);
}

inline void SetX87(bool on) { *static_cast<unsigned char *>(Lib().RuntimeSymbol("__real87")) = on ? 1 : 0; }

constexpr size_t kCount = 1024;  // a power of two

// kCount arguments drawn uniformly from [lo, hi), the same for every contender.
inline std::vector<double> Arguments(double lo, double hi, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> dist(lo, hi);
  std::vector<double> v(kCount);
  for (double &x : v) x = dist(gen);
  return v;
}

// Throughput: the calls are independent, so the processor may overlap them.
template <class F>
void Run(benchmark::State &state, F f, const std::vector<double> &args) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(args[i]));
    i = (i + 1) & (kCount - 1);
  }
}

// Calls through a pointer the compiler cannot see through, so libm is called, never inlined.
template <class Sig>
Sig *Opaque(Sig *f) {
  benchmark::DoNotOptimize(f);
  return f;
}

}  // namespace bench
