// Trigonometric, inverse trigonometric, power and hyperbolic functions: ours on the software path and
// on the x87 path (both reached through the library's handle, numerics_stk), beside the system libm and
// beside a bare sequence of the x87 instructions the x87 path uses.
//
// Each iteration runs the function over a ring of 256 arguments, so the figures are per call with
// varied inputs. Compare sin/soft with sin/libm and sin/x87 with sin/bare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bare_x87.h"
#include "bench_support.h"

namespace {


constexpr int kRing = 256;

std::vector<double> Uniform(double lo, double hi, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(kRing);
  for (double &x : v) x = d(gen);
  return v;
}

// ---- bare x87 sequences (bare_x87.h has those of the kernels)

using bench::BareAtan2;
using bench::BarePow;
using bench::BareSinCos;
using bench::BareTan;

// exp without the floor step (FRNDINT under the caller's rounding), for sinh and tanh.
inline double BareExp(double x) {
  long double l2e;
  __asm__("fldl2e" : "=t"(l2e));
  long double l = x * l2e, n = l, f;
  __asm__("frndint" : "+t"(n));
  f = l - n;
  __asm__("f2xm1" : "+t"(f));
  f = f + 1.0L;
  __asm__("fscale" : "+t"(f) : "u"(n));
  return static_cast<double>(f);
}

// ---- registration

enum class Who { Soft, X87, Libm, Bare };
const char *WhoName(Who w) {
  switch (w) {
    case Who::Soft: return "soft";
    case Who::X87: return "x87";
    case Who::Libm: return "libm";
    case Who::Bare: return "bare";
  }
  return "";
}

using bench::Call1;
using bench::Call2;
using bench::Opaque;
using bench::OursPointer;
using bench::SetX87;
using bench::Style;
using bench::Styles;
using bench::StyleSuffix;

// Every contender is called through one sequence (bench::Call1, Call2): on i386 its doubles stored in
// one 8-byte store each, or (labels ending /pushes) pushed in two halves as GCC calls by default.
void Register1(const char *name, Who who, double (*peer)(double), std::vector<double> args, Style style) {
  const std::string label = std::string(name) + "/" + WhoName(who) + StyleSuffix(style);
  double (*f)(double) = who == Who::Soft || who == Who::X87 ? OursPointer<double(double)>(name) : peer;
  const Call1 call{Opaque(f), style};
  benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State &state) {
    SetX87(who != Who::Soft);
    for (auto _ : state)
      for (const double &x : args) benchmark::DoNotOptimize(call(x));
    state.SetItemsProcessed(state.iterations() * kRing);
  });
}

void Register2(const char *name, const char *label_suffix, Who who, double (*peer)(double, double),
               std::vector<double> xs, std::vector<double> ys, Style style) {
  const std::string label = std::string(name) + label_suffix + "/" + WhoName(who) + StyleSuffix(style);
  double (*f)(double, double) =
      who == Who::Soft || who == Who::X87 ? OursPointer<double(double, double)>(name) : peer;
  const Call2 call{Opaque(f), style};
  benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State &state) {
    SetX87(who != Who::Soft);
    for (auto _ : state)
      for (int i = 0; i < kRing; ++i) benchmark::DoNotOptimize(call(xs[i], ys[i]));
    state.SetItemsProcessed(state.iterations() * kRing);
  });
}

double SinBare(double x) { return BareSinCos(x, false); }
double CosBare(double x) { return BareSinCos(x, true); }
double TanBare(double x) { return BareTan(x); }
double AtanBare(double x) { return BareAtan2(x, 1.0); }
double AsinBare(double x) {
  long double t = 1.0L - static_cast<long double>(x) * x;
  __asm__("fsqrt" : "+t"(t));
  return BareAtan2(x, static_cast<double>(t));
}
double SinhBare(double x) {
  const double e = BareExp(x);
  return (e - 1.0 / e) * 0.5;
}
double TanhBare(double x) {
  const double e = BareExp(-2.0 * x);
  return (1.0 - e) / (1.0 + e);
}

// The system's functions themselves (their addresses, no wrapper of ours in between).
double (*const LibmSin)(double) = ::sin;
double (*const LibmCos)(double) = ::cos;
double (*const LibmTan)(double) = ::tan;
double (*const LibmAtan)(double) = ::atan;
double (*const LibmAsin)(double) = ::asin;
double (*const LibmSinh)(double) = ::sinh;
double (*const LibmTanh)(double) = ::tanh;
double (*const LibmAtan2)(double, double) = ::atan2;
double (*const LibmPow)(double, double) = ::pow;

struct One {
  const char *name;
  double (*libm)(double);
  double (*bare)(double);
  double lo, hi;
};

void RegisterAll() {
  const One ones[] = {
      {"sin", LibmSin, SinBare, -6.0, 6.0},      {"cos", LibmCos, CosBare, -6.0, 6.0},
      {"tan", LibmTan, TanBare, -1.5, 1.5},      {"atan", LibmAtan, AtanBare, -4.0, 4.0},
      {"asin", LibmAsin, AsinBare, -0.99, 0.99}, {"sinh", LibmSinh, SinhBare, -20.0, 20.0},
      {"tanh", LibmTanh, TanhBare, -5.0, 5.0},
  };
  for (Style style : Styles()) {
    unsigned seed = 1;
    for (const One &o : ones) {
      const std::vector<double> args = Uniform(o.lo, o.hi, seed++);
      Register1(o.name, Who::Soft, nullptr, args, style);
      Register1(o.name, Who::Libm, o.libm, args, style);
      Register1(o.name, Who::X87, nullptr, args, style);
      Register1(o.name, Who::Bare, o.bare, args, style);
    }
    const std::vector<double> ys = Uniform(-3.0, 3.0, 20), xs = Uniform(-3.0, 3.0, 21);
    Register2("atan2", "", Who::Soft, nullptr, ys, xs, style);
    Register2("atan2", "", Who::Libm, LibmAtan2, ys, xs, style);
    Register2("atan2", "", Who::X87, nullptr, ys, xs, style);
    Register2("atan2", "", Who::Bare, BareAtan2, ys, xs, style);

    const std::vector<double> bases = Uniform(0.1, 10.0, 30), fractional = Uniform(-5.0, 5.0, 31);
    std::vector<double> integral(kRing);
    std::mt19937 gen(32);
    for (double &y : integral) y = static_cast<double>(static_cast<int>(gen() % 41) - 20);
    for (auto [suffix, ys2] : {std::pair{"/fraction", fractional}, std::pair{"/integer", integral}}) {
      Register2("pow", suffix, Who::Soft, nullptr, bases, ys2, style);
      Register2("pow", suffix, Who::Libm, LibmPow, bases, ys2, style);
      Register2("pow", suffix, Who::X87, nullptr, bases, ys2, style);
      Register2("pow", suffix, Who::Bare, BarePow, bases, ys2, style);
    }
  }
}

}  // namespace

NUMERICS_BENCHMARK_MAIN(RegisterAll)
