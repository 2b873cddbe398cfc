// Speed of the complex intrinsics beside the C library's complex arithmetic and <complex.h> functions on
// the same arguments: multiply and divide against the compiler's double _Complex and float _Complex
// operators (the C runtime's __muldc3/__divdc3 family behind them), the modulus, exponential, logarithm,
// sine, cosine, square root and power against the system's cabs, cexp, clog, csin, ccos, csqrt, cpow;
// the integer power against cpow with the integer as a real exponent (C has no integer power).
// Ours run on the x87 path and on the software path of the real workers (ours_x87, ours_soft) where
// they use workers; every contender is called through a pointer the compiler cannot see through.
//
//   build/x86_64/bin/bench_complex
// Names: <function>/<ours_x87|ours_soft|ours|c99>; ours/c99 is the ratio of interest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"

// The system's complex functions, declared here because <complex.h> in C++ is the C++ <complex>.
extern "C" {
double cabs(double _Complex);
double _Complex cexp(double _Complex);
double _Complex clog(double _Complex);
double _Complex csin(double _Complex);
double _Complex ccos(double _Complex);
double _Complex csqrt(double _Complex);
double _Complex cpow(double _Complex, double _Complex);
float _Complex cpowf(float _Complex, float _Complex);
}

namespace {

using bench::Ours;
using bench::SetX87;
using numerics_client::Function;

using CD = ComplexDouble;
using CF = ComplexFloat;
using C99D = double _Complex;
using C99F = float _Complex;


constexpr size_t kCount = 1024;  // a power of two

// kCount complex arguments with parts drawn uniformly from [lo, hi), the same for every contender.
std::vector<CD> Arguments(double lo, double hi, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> dist(lo, hi);
  std::vector<CD> v(kCount);
  for (CD &z : v) z = CD{dist(gen), dist(gen)};
  return v;
}

std::vector<CF> FloatArguments(double lo, double hi, unsigned seed) {
  std::vector<CF> v;
  for (const CD &z : Arguments(lo, hi, seed)) v.push_back(CF{static_cast<float>(z.re), static_cast<float>(z.im)});
  return v;
}

C99D ToC99(CD z) {
  C99D w;
  __real__ w = z.re;
  __imag__ w = z.im;
  return w;
}
C99F ToC99(CF z) {
  C99F w;
  __real__ w = z.re;
  __imag__ w = z.im;
  return w;
}

template <class T>
std::vector<decltype(ToC99(T{}))> ToC99(const std::vector<T> &v) {
  std::vector<decltype(ToC99(T{}))> out;
  for (const T &z : v) out.push_back(ToC99(z));
  return out;
}

// Calls through a pointer the compiler cannot see through, so nothing is inlined or folded. (A volatile
// read: benchmark::DoNotOptimize on a function pointer let GCC drop the pointer from a lambda's capture.)
template <class Sig>
Sig *Opaque(Sig *f) {
  Sig *volatile hidden = f;
  return hidden;
}

// The C operators, out of line.
__attribute__((noinline)) C99D MulD(C99D a, C99D b) { return a * b; }
__attribute__((noinline)) C99D DivD(C99D a, C99D b) { return a / b; }
__attribute__((noinline)) C99F MulF(C99F a, C99F b) { return a * b; }
__attribute__((noinline)) C99F DivF(C99F a, C99F b) { return a / b; }
__attribute__((noinline)) C99D PowID(C99D a, int n) { return cpow(a, static_cast<double>(n)); }

template <class F, class V>
void RunUnary(benchmark::State &state, F f, const V &args) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(args[i]));
    i = (i + 1) & (kCount - 1);
  }
}

template <class F, class V>
void RunBinary(benchmark::State &state, F f, const V &a, const V &b) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a[i], b[i]));
    i = (i + 1) & (kCount - 1);
  }
}

// Registers ours (on the given paths) and the C99 peer for one function.
template <class OursCall, class PeerCall>
void Register(const char *name, bool has_paths, OursCall ours, PeerCall peer) {
  const std::string base(name);
  if (has_paths) {
    benchmark::RegisterBenchmark((base + "/ours_x87").c_str(), [=](benchmark::State &s) {
      SetX87(true);
      ours(s);
    });
    benchmark::RegisterBenchmark((base + "/ours_soft").c_str(), [=](benchmark::State &s) {
      SetX87(false);
      ours(s);
      SetX87(true);
    });
  } else {
    benchmark::RegisterBenchmark((base + "/ours").c_str(), ours);
  }
  benchmark::RegisterBenchmark((base + "/c99").c_str(), peer);
}

void RegisterAll() {
  static const auto za = Arguments(-10, 10, 1), zb = Arguments(-10, 10, 2);
  static const auto ca = ToC99(za), cb = ToC99(zb);
  static const auto fa = FloatArguments(-10, 10, 3), fb = FloatArguments(-10, 10, 4);
  static const auto cfa = ToC99(fa), cfb = ToC99(fb);
  // Bases and exponents for the powers: moderate, so that results stay in range.
  static const auto pa = Arguments(-3, 3, 5), pb = Arguments(-2, 2, 6);
  static const auto cpa = ToC99(pa), cpb = ToC99(pb);
  static const auto fpa = FloatArguments(-3, 3, 7), fpb = FloatArguments(-2, 2, 8);
  static const auto cfpa = ToC99(fpa), cfpb = ToC99(fpb);

  auto binary_d = [](const char *export_name) {
    auto f = Ours<CD *(CD *, CD, CD)>(export_name);
    return [f](CD a, CD b) {
      CD r;
      f(&r, a, b);
      return r;
    };
  };
  auto binary_f = [](const char *export_name) {
    auto f = Ours<CF *(CF *, CF, CF)>(export_name);
    return [f](CF a, CF b) {
      CF r;
      f(&r, a, b);
      return r;
    };
  };
  auto unary_d = [](const char *export_name) {
    auto f = Ours<CD *(CD *, CD)>(export_name);
    return [f](CD a) {
      CD r;
      f(&r, a);
      return r;
    };
  };

  const struct {
    const char *name, *export_name;
    C99D (*peer)(C99D, C99D);
    bool paths;
    bool power;
  } binaries[] = {
      {"C16Mul", "IF@C16Mul", &MulD, false, false},
      {"C16Div", "IF@C16Div", &DivD, false, false},
      {"C16Pow", "IF@C16Pow", &cpow, true, true},
  };
  for (const auto &b : binaries) {
    auto ours = binary_d(b.export_name);
    auto peer = Opaque(b.peer);
    const auto *a1 = b.power ? &pa : &za, *a2 = b.power ? &pb : &zb;
    const auto *c1 = b.power ? &cpa : &ca, *c2 = b.power ? &cpb : &cb;
    Register(
        b.name, b.paths, [ours, a1, a2](benchmark::State &s) { RunBinary(s, ours, *a1, *a2); },
        [peer, c1, c2](benchmark::State &s) { RunBinary(s, peer, *c1, *c2); });
  }

  const struct {
    const char *name, *export_name;
    C99F (*peer)(C99F, C99F);
    bool paths;
    bool power;
  } float_binaries[] = {
      {"C8Mul", "IF@C8Mul", &MulF, false, false},
      {"C8Div", "IF@C8Div", &DivF, false, false},
      {"C8Pow", "IF@C8Pow", &cpowf, true, true},
  };
  for (const auto &b : float_binaries) {
    auto ours = binary_f(b.export_name);
    auto peer = Opaque(b.peer);
    const auto *a1 = b.power ? &fpa : &fa, *a2 = b.power ? &fpb : &fb;
    const auto *c1 = b.power ? &cfpa : &cfa, *c2 = b.power ? &cfpb : &cfb;
    Register(
        b.name, b.paths, [ours, a1, a2](benchmark::State &s) { RunBinary(s, ours, *a1, *a2); },
        [peer, c1, c2](benchmark::State &s) { RunBinary(s, peer, *c1, *c2); });
  }

  const struct {
    const char *name, *export_name;
    C99D (*peer)(C99D);
  } unaries[] = {
      {"CDEXP", "IF@CDEXP", &cexp}, {"CDLOG", "IF@CDLOG", &clog},   {"CDSIN", "IF@CDSIN", &csin},
      {"CDCOS", "IF@CDCOS", &ccos}, {"CDSQRT", "IF@CDSQRT", &csqrt},
  };
  for (const auto &u : unaries) {
    auto ours = unary_d(u.export_name);
    auto peer = Opaque(u.peer);
    Register(
        u.name, true, [ours](benchmark::State &s) { RunUnary(s, ours, za); },
        [peer](benchmark::State &s) { RunUnary(s, peer, ca); });
  }

  {
    auto abs = Ours<double(CD)>("IF@CDABS");
    auto peer = Opaque(&cabs);
    Register(
        "CDABS", true, [abs](benchmark::State &s) { RunUnary(s, abs, za); },
        [peer](benchmark::State &s) { RunUnary(s, peer, ca); });
  }

  {
    static std::vector<int> exponents(kCount);
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> dist(-12, 12);
    for (int &n : exponents) n = dist(gen);
    auto powi = Ours<CD *(CD *, CD, int)>("IF@C16PowI");
    auto ours = [powi](CD a, int n) {
      CD r;
      powi(&r, a, n);
      return r;
    };
    auto peer = Opaque(&PowID);
    benchmark::RegisterBenchmark("C16PowI/ours", [ours](benchmark::State &s) {
      size_t i = 0;
      for (auto _ : s) {
        benchmark::DoNotOptimize(ours(pa[i], exponents[i]));
        i = (i + 1) & (kCount - 1);
      }
    });
    benchmark::RegisterBenchmark("C16PowI/c99", [peer](benchmark::State &s) {
      size_t i = 0;
      for (auto _ : s) {
        benchmark::DoNotOptimize(peer(cpa[i], exponents[i]));
        i = (i + 1) & (kCount - 1);
      }
    });
  }
}

}  // namespace

int main(int argc, char **argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
