// The calling sequences every contender of a benchmark is called through (the Google Benchmark programs
// and the timing program alike).
#pragma once

#include <vector>

namespace bench {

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

}  // namespace bench
