// The timing program: the hot exports of both builds on both paths, the x87 kernels beside their bare
// instruction sequences, and the system's functions of the same names (on Win32 msvcrt.dll's: under Wine,
// Wine's own), timed the same way on Linux and on Win32. Google Benchmark does not exist for mingw-w64;
// this program is built in every configuration so that the figures of Win32 and Linux i386 come from one
// method. Every contender is called through bench::Call1 or Call2 with the doubles in one 8-byte store.
//
//   timing [--repetitions N] [--min-time SECONDS]
//
// Prints one line per contender: name, median ns per call, lowest and highest repetition, tab-separated.
// Names: <export>/<stk|reg>/<x87|soft> for ours, <export>/system for the system's, <kernel>/stk|reg and
// <kernel>/bare for the x87 kernels. Repetitions run in a shuffled order each round, so a burst of load
// from elsewhere falls on every contender alike; a time is the median of the repetitions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "bare_x87.h"
#include "calls.h"
#include "numerics_client.h"

namespace {

using numerics_client::Build;
using numerics_client::LoadedLibrary;

constexpr size_t kCount = 1024;

std::vector<double> Uniform(double lo, double hi, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(kCount);
  for (double &x : v) x = d(gen);
  return v;
}

struct Case {
  std::string name;
  double (*f1)(double) = nullptr;
  double (*f2)(double, double) = nullptr;
  unsigned char *real87 = nullptr;  // the build's x87 flag, set to `x87` around the timing
  bool x87 = true;
  const std::vector<double> *xs, *ys = nullptr;
  std::vector<double> ns;
};

// Nanoseconds per call over `rounds` passes of the arguments.
double Time(const Case &c, long rounds) {
  if (c.real87) *c.real87 = c.x87;
  volatile double sink = 0;
  const bench::Call1 one{c.f1, bench::Style::OneStore};
  const bench::Call2 two{c.f2, bench::Style::OneStore};
  const auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < rounds; ++r) {
    double acc = 0;
    if (c.f1)
      for (size_t i = 0; i < kCount; ++i) acc += one((*c.xs)[i]);
    else
      for (size_t i = 0; i < kCount; ++i) acc += two((*c.xs)[i], (*c.ys)[i]);
    sink = sink + acc;
  }
  const auto end = std::chrono::steady_clock::now();
  if (c.real87) *c.real87 = 1;
  return std::chrono::duration<double, std::nano>(end - start).count() / (double(rounds) * kCount);
}

void *SystemFunction(const char *name) {
#if defined(_WIN32)
  static HMODULE msvcrt = LoadLibraryA("msvcrt.dll");
  return msvcrt ? reinterpret_cast<void *>(GetProcAddress(msvcrt, name)) : nullptr;
#else
  static void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return libm ? dlsym(libm, name) : nullptr;
#endif
}

struct Export {
  const char *name;
  int arity;
  double lo, hi, lo2, hi2;
  bool two_paths;
};

constexpr Export kExports[] = {
    {"sin", 1, -6, 6, 0, 0, true},       {"cos", 1, -6, 6, 0, 0, true},     {"tan", 1, -1.5, 1.5, 0, 0, true},
    {"atan", 1, -4, 4, 0, 0, true},      {"exp", 1, -700, 700, 0, 0, true}, {"log", 1, 1e-3, 1e6, 0, 0, true},
    {"sqrt", 1, 0, 1e6, 0, 0, true},     {"pow", 2, 0.1, 10, -5, 5, true},  {"atan2", 2, -3, 3, -3, 3, true},
};

struct Kernel {
  const char *name;
  double (*bare)(double);
  double lo, hi;
};

double BareSin(double x) { return bench::BareSinCos(x, false); }
double BareTan(double x) { return bench::BareTan(x); }
double BareAtan(double x) { return bench::BareAtan2(x, 1.0); }

constexpr Kernel kKernels[] = {
    {"__sin87", BareSin, -6, 6},           {"__tan87", BareTan, -1.5, 1.5},  {"__atan87", BareAtan, -4, 4},
    {"__exp87", bench::BareExp, -700, 700}, {"__log87", bench::BareLog, 1e-3, 1e6},
    {"__sqrt87", bench::BareSqrt, 0, 1e6},
};

}  // namespace

int main(int argc, char **argv) {
  int repetitions = 7;
  double min_time = 0.05;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) {
      repetitions = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--min-time") && i + 1 < argc) {
      min_time = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: timing [--repetitions N] [--min-time SECONDS]\n");
      return 2;
    }
  }
  std::vector<LoadedLibrary *> libs;
  for (Build build : {Build::Stk, Build::Reg}) {
    auto *lib = new LoadedLibrary(build, NUMERICS_LIB_DIR);
    if (!lib->handle()) {
      std::fprintf(stderr, "%s\n", lib->error().c_str());
      return 1;
    }
    libs.push_back(lib);
  }
  std::vector<std::vector<double> *> streams;
  auto stream = [&](double lo, double hi) {
    streams.push_back(new std::vector<double>(Uniform(lo, hi, static_cast<unsigned>(streams.size() + 1))));
    return streams.back();
  };
  std::vector<Case> cases;
  for (const Export &e : kExports) {
    const auto *xs = stream(e.lo, e.hi);
    const auto *ys = e.arity == 2 ? stream(e.lo2, e.hi2) : nullptr;
    auto add = [&](const std::string &name, void *address, unsigned char *real87, bool x87) {
      if (!address) return;
      Case c;
      c.name = name;
      if (e.arity == 1)
        c.f1 = reinterpret_cast<double (*)(double)>(address);
      else
        c.f2 = reinterpret_cast<double (*)(double, double)>(address);
      c.real87 = real87;
      c.x87 = x87;
      c.xs = xs;
      c.ys = ys;
      cases.push_back(c);
    };
    for (LoadedLibrary *lib : libs) {
      const std::string build = lib->build() == Build::Stk ? "stk" : "reg";
      auto *real87 = static_cast<unsigned char *>(lib->RuntimeSymbol("__real87"));
      add(std::string(e.name) + "/" + build + "/x87", lib->Address(e.name), real87, true);
      if (e.two_paths) add(std::string(e.name) + "/" + build + "/soft", lib->Address(e.name), real87, false);
    }
    add(std::string(e.name) + "/system", SystemFunction(e.name), nullptr, true);
  }
  for (const Kernel &k : kKernels) {
    const auto *xs = stream(k.lo, k.hi);
    for (LoadedLibrary *lib : libs) {
      Case c;
      c.name = std::string(k.name) + "/" + (lib->build() == Build::Stk ? "stk" : "reg");
      c.f1 = reinterpret_cast<double (*)(double)>(lib->Address(k.name));
      c.xs = xs;
      if (c.f1) cases.push_back(c);
    }
    Case bare;
    bare.name = std::string(k.name) + "/bare";
    bare.f1 = k.bare;
    bare.xs = xs;
    cases.push_back(bare);
  }

  // Rounds per repetition: enough passes for min_time, from a first short measurement.
  std::vector<long> rounds(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const double ns = std::max(Time(cases[i], 4), 0.1);
    rounds[i] = std::max(1L, static_cast<long>(min_time * 1e9 / (ns * kCount)));
  }
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 shuffle(28);
  for (int r = 0; r < repetitions; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (size_t i : order) cases[i].ns.push_back(Time(cases[i], rounds[i]));
  }
  for (Case &c : cases) {
    std::sort(c.ns.begin(), c.ns.end());
    std::printf("%s\t%.3f\t%.3f\t%.3f\n", c.name.c_str(), c.ns[c.ns.size() / 2], c.ns.front(), c.ns.back());
  }
  return 0;
}
