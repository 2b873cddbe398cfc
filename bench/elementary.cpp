// Speed of sqrt, exp, log, log10, floor, fmod, frexp, ldexp and fabs: ours on the x87 and the software
// path (reached through the library's handle), the system's libm on the same arguments, and for the x87
// paths a bare noinline sequence of the kernel's own instructions, which bounds what the x87 path can
// cost. Every contender of a double function is called through the same sequence (bench::Call1, Call2):
// on i386 the doubles stored in one 8-byte store each, and again (names ending /pushes) pushed in two
// halves as GCC calls by default; frexp and ldexp through a plain pointer for ours and libm alike.
//
//   build/x86_64/bin/bench_elementary
// Names: <function>/<ours_x87|ours_soft|ours|libm|bare_x87>[/latency][/pushes]; ours/libm and ours_x87/bare_x87
// are the ratios of interest. Without /latency the calls are independent (throughput), with it each
// waits for the one before. floor, fmod, frexp, ldexp and fabs have one path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bare_x87.h"
#include "bench_support.h"

namespace {

using bench::Arguments;
using bench::BareExp;
using bench::BareLog;
using bench::BareLog10;
using bench::BareSqrt;
using bench::kCount;
using bench::Opaque;
using bench::Call1;
using bench::Call2;
using bench::Ours;
using bench::OursPointer;
using bench::Run;
using bench::Style;
using bench::Styles;
using bench::StyleSuffix;
using bench::RunChained;
using bench::SetX87;
using numerics_client::Function;


struct Unary {
  const char *name;
  double (*libm)(double);
  double (*bare)(double);  // null: no x87 path
  double lo, hi;
};

void RegisterUnary(const Unary &u, unsigned seed) {
  const std::vector<double> args = Arguments(u.lo, u.hi, seed);
  const std::string base = u.name;
  double (*ours)(double) = OursPointer<double(double)>(u.name);
  for (Style style : Styles()) {
    for (bool chained : {false, true}) {
      const std::string mode = std::string(chained ? "/latency" : "") + StyleSuffix(style);
      auto run = [=](double (*f)(double)) {
        const Call1 call{f, style};
        return [=](benchmark::State &s) { chained ? RunChained(s, call, args) : Run(s, call, args); };
      };
      if (u.bare) {
        auto x87 = run(ours);
        benchmark::RegisterBenchmark((base + "/ours_x87" + mode).c_str(), [=](benchmark::State &s) {
          SetX87(true);
          x87(s);
        });
        benchmark::RegisterBenchmark((base + "/ours_soft" + mode).c_str(), [=](benchmark::State &s) {
          SetX87(false);
          x87(s);
          SetX87(true);
        });
        benchmark::RegisterBenchmark((base + "/bare_x87" + mode).c_str(), run(Opaque(u.bare)));
      } else {
        benchmark::RegisterBenchmark((base + "/ours" + mode).c_str(), run(ours));
      }
      benchmark::RegisterBenchmark((base + "/libm" + mode).c_str(), run(Opaque(u.libm)));
    }
  }
}

void RegisterAll() {
  const Unary unary[] = {
      {"sqrt", ::sqrt, BareSqrt, 0.0, 1e6},       {"exp", ::exp, BareExp, -700.0, 700.0},
      {"log", ::log, BareLog, 1e-3, 1e6},         {"log10", ::log10, BareLog10, 1e-3, 1e6},
      {"floor", ::floor, nullptr, -1e6, 1e6},     {"fabs", ::fabs, nullptr, -1e6, 1e6},
  };
  unsigned seed = 1;
  for (const Unary &u : unary) RegisterUnary(u, seed++);

  const std::vector<double> xs = Arguments(-1e6, 1e6, 11), ys = Arguments(0.5, 100.0, 12);
  double (*fmod)(double, double) = OursPointer<double(double, double)>("fmod");
  auto frexp = Ours<double(double, int *)>("frexp");
  auto ldexp = Ours<double(double, int)>("ldexp");
  std::vector<int> ns(kCount);
  for (size_t i = 0; i < kCount; ++i) ns[i] = static_cast<int>(i % 200) - 100;
  auto two = [](auto f, const std::vector<double> &a, const std::vector<double> &b) {
    return [=](benchmark::State &s) {
      size_t i = 0;
      for (auto _ : s) {
        benchmark::DoNotOptimize(f(a[i], b[i]));
        i = (i + 1) & (kCount - 1);
      }
    };
  };
  for (Style style : Styles()) {
    const std::string suffix = StyleSuffix(style);
    benchmark::RegisterBenchmark(("fmod/ours" + suffix).c_str(), two(Call2{fmod, style}, xs, ys));
    benchmark::RegisterBenchmark(("fmod/libm" + suffix).c_str(), two(Call2{Opaque(::fmod), style}, xs, ys));
  }
  auto with_exponent = [=](auto f) {
    return [=](benchmark::State &s) {
      size_t i = 0;
      int e;
      for (auto _ : s) {
        benchmark::DoNotOptimize(f(xs[i], &e));
        benchmark::DoNotOptimize(e);
        i = (i + 1) & (kCount - 1);
      }
    };
  };
  benchmark::RegisterBenchmark("frexp/ours", with_exponent(frexp));
  benchmark::RegisterBenchmark("frexp/libm", with_exponent(Opaque(::frexp)));
  auto with_scale = [=](auto f) {
    return [=](benchmark::State &s) {
      size_t i = 0;
      for (auto _ : s) {
        benchmark::DoNotOptimize(f(xs[i], ns[i]));
        i = (i + 1) & (kCount - 1);
      }
    };
  };
  benchmark::RegisterBenchmark("ldexp/ours", with_scale(ldexp));
  benchmark::RegisterBenchmark("ldexp/libm", with_scale(Opaque(::ldexp)));
}

}  // namespace

NUMERICS_BENCHMARK_MAIN(RegisterAll)
