// What every benchmark program shares: the stk build reached through its handle (so our functions and
// the system's never collide), our exports as callable pointers, and the path switch.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "calls.h"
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

// An export of the stk build (the target's plain C convention on both targets).
template <class Sig>
Function<Sig> Ours(const char *name) {
  void *address = Lib().Address(name);
  if (!address) {
    std::fprintf(stderr, "%s not found\n", name);
    std::exit(1);
  }
  return Function<Sig>(address, false);
}

// The same as a plain function pointer (the stk build and the 80-bit support routines take no registers).
template <class F>
F *OursPointer(const char *name) {
  return reinterpret_cast<F *>(Ours<F>(name).address());
}

// Selects the x87 (true) or the software path of the elementary functions.
inline void SetX87(bool on) { *static_cast<unsigned char *>(Lib().RuntimeSymbol("__real87")) = on ? 1 : 0; }

constexpr size_t kCount = 1024;  // arguments per stream, a power of two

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

// Latency: each argument's index depends on the previous result (through a mask the compiler cannot
// see is zero), so one call must finish before the next begins.
template <class F>
void RunChained(benchmark::State &state, F f, const std::vector<double> &args) {
  uint64_t zero = 0;
  benchmark::DoNotOptimize(zero);
  size_t i = 0;
  for (auto _ : state) {
    const double r = f(args[i]);
    i = (i + 1 + (__builtin_bit_cast(uint64_t, r) & zero)) & (kCount - 1);
  }
}

// A function pointer the compiler cannot see through (read back from a volatile), so a libm function
// is called, never inlined or folded.
template <class Sig>
Sig *Opaque(Sig *f) {
  Sig *volatile p = f;
  return p;
}

}  // namespace bench

// main() of a benchmark program whose benchmarks are registered by register_all().
#define NUMERICS_BENCHMARK_MAIN(register_all) \
  int main(int argc, char **argv) {            \
    register_all();                            \
    benchmark::Initialize(&argc, argv);        \
    benchmark::RunSpecifiedBenchmarks();       \
    benchmark::Shutdown();                     \
    return 0;                                  \
  }
