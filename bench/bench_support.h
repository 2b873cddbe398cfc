// What every benchmark program shares: the stk build reached through its handle (so our functions and
// the system's never collide), our exports as callable pointers, and the path switch.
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

// How a caller hands its double arguments to the callee. On x86_64 there is one way (in %xmm0, %xmm1).
// On i386 both are common and the callee's 8-byte load of its argument costs differently:
//   OneStore  each double stored with one 8-byte store (movsd), as a caller does that holds the value in
//             a register;
//   TwoPush   each double pushed as two 4-byte halves (GCC's default for a double in memory), which the
//             callee's 8-byte load cannot take from the store buffer: it waits until the stores retire.
// Ours, libm and the bare sequences are all called through these, the same sequence for each, so that
// a ratio compares the functions and not their calls.
enum class Style { OneStore, TwoPush };

inline const char *StyleSuffix(Style style) { return style == Style::TwoPush ? "/pushes" : ""; }

// The styles worth measuring on this target: both on i386, the one on x86_64.
inline std::vector<Style> Styles() {
#if defined(__i386__)
  return {Style::OneStore, Style::TwoPush};
#else
  return {Style::OneStore};
#endif
}

#if defined(__i386__)
// Everything a cdecl callee may change; the x87 stack is empty but for the result.
#define NUMERICS_BENCH_CALL_CLOBBERS                                                                   \
  "eax", "ecx", "edx", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", \
      "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"
#endif

// A double(double) called in one style; the 16 bytes of outgoing arguments keep the stack aligned.
struct Call1 {
  double (*f)(double);
  Style style;
  double operator()(const double &x) const {
#if defined(__i386__)
    double r;
    if (style == Style::TwoPush)
      __asm__ volatile("subl $8, %%esp\n\tpushl 4(%1)\n\tpushl (%1)\n\tcall *%2\n\taddl $16, %%esp"
                       : "=t"(r)
                       : "r"(&x), "r"(f)
                       : NUMERICS_BENCH_CALL_CLOBBERS);
    else
      __asm__ volatile("subl $16, %%esp\n\tmovsd (%1), %%xmm0\n\tmovsd %%xmm0, (%%esp)\n\tcall *%2\n\t"
                       "addl $16, %%esp"
                       : "=t"(r)
                       : "r"(&x), "r"(f)
                       : NUMERICS_BENCH_CALL_CLOBBERS);
    return r;
#else
    return f(x);
#endif
  }
};

// A double(double, double) likewise.
struct Call2 {
  double (*f)(double, double);
  Style style;
  double operator()(const double &x, const double &y) const {
#if defined(__i386__)
    double r;
    if (style == Style::TwoPush)
      __asm__ volatile("pushl 4(%2)\n\tpushl (%2)\n\tpushl 4(%1)\n\tpushl (%1)\n\tcall *%3\n\taddl $16, %%esp"
                       : "=t"(r)
                       : "r"(&x), "r"(&y), "r"(f)
                       : NUMERICS_BENCH_CALL_CLOBBERS);
    else
      __asm__ volatile("subl $16, %%esp\n\tmovsd (%1), %%xmm0\n\tmovsd %%xmm0, (%%esp)\n\t"
                       "movsd (%2), %%xmm0\n\tmovsd %%xmm0, 8(%%esp)\n\tcall *%3\n\taddl $16, %%esp"
                       : "=t"(r)
                       : "r"(&x), "r"(&y), "r"(f)
                       : NUMERICS_BENCH_CALL_CLOBBERS);
    return r;
#else
    return f(x, y);
#endif
  }
};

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
