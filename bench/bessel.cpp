// Speed of j0, j1, jn, y0, y1 and yn: ours on the x87 and on the software path of the sine, cosine,
// square root and logarithm (reached through the library's handle), and the system's libm on the same
// arguments (called through a pointer, as ours are). Arguments below and above 8, small and large
// orders, below the order (jn's backward recurrence) and above it (forward).
//
//   build/x86_64/bin/bench_bessel
// Names: <function>[/<order>]/<range>/<ours_x87|ours_soft|libm>; ours_x87/libm and ours_soft/libm are the
// ratios of interest. The calls are independent (throughput).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Arguments;
using bench::kCount;
using bench::Opaque;
using bench::Ours;
using bench::Run;
using bench::SetX87;

// One function of one order on one range; n < 0 marks j0, j1, y0 and y1.
struct Case {
  const char *name;
  int n;
  double lo, hi;
};

template <class F, class G>
void Register(const std::string &label, const std::vector<double> &args, F ours, G libm) {
  benchmark::RegisterBenchmark((label + "/ours_x87").c_str(), [=](benchmark::State &s) {
    SetX87(true);
    Run(s, ours, args);
  });
  benchmark::RegisterBenchmark((label + "/ours_soft").c_str(), [=](benchmark::State &s) {
    SetX87(false);
    Run(s, ours, args);
    SetX87(true);
  });
  benchmark::RegisterBenchmark((label + "/libm").c_str(), [=](benchmark::State &s) { Run(s, libm, args); });
}

void RegisterAll() {
  const Case cases[] = {
      {"j0", -1, 0.1, 8.0},   {"j0", -1, 8.0, 100.0},  {"j1", -1, 0.1, 8.0},    {"j1", -1, 8.0, 100.0},
      {"y0", -1, 0.1, 8.0},   {"y0", -1, 8.0, 100.0},  {"y1", -1, 0.1, 8.0},    {"y1", -1, 8.0, 100.0},
      {"jn", 2, 0.1, 2.0},    {"jn", 2, 2.0, 8.0},     {"jn", 2, 8.0, 100.0},   {"jn", 20, 0.1, 8.0},
      {"jn", 20, 8.0, 20.0},  {"jn", 20, 20.0, 100.0}, {"jn", 100, 1.0, 100.0}, {"yn", 2, 0.1, 8.0},
      {"yn", 2, 8.0, 100.0},  {"yn", 20, 0.1, 8.0},    {"yn", 20, 8.0, 100.0},  {"yn", 100, 1.0, 100.0},
  };
  unsigned seed = 1;
  for (const Case &c : cases) {
    const std::vector<double> args = Arguments(c.lo, c.hi, seed++);
    char label[64];
    const std::string name = c.name;
    if (c.n < 0) {
      std::snprintf(label, sizeof label, "%s/[%g,%g)", c.name, c.lo, c.hi);
      auto ours = Ours<double(double)>(c.name);
      auto libm = Opaque(name == "j0" ? ::j0 : name == "j1" ? ::j1 : name == "y0" ? ::y0 : ::y1);
      Register(label, args, ours, libm);
    } else {
      std::snprintf(label, sizeof label, "%s/%d/[%g,%g)", c.name, c.n, c.lo, c.hi);
      auto ours = Ours<double(int, double)>(c.name);
      auto libm = Opaque(name == "jn" ? ::jn : ::yn);
      const int n = c.n;
      Register(label, args, [=](double x) { return ours(n, x); }, [=](double x) { return libm(n, x); });
    }
  }
}

}  // namespace

NUMERICS_BENCHMARK_MAIN(RegisterAll)
