// Decimal text conversion beside its peers, on fixed corpora: random doubles over the whole range
// printed with %.17g, short decimals (1.5, 0.1, 42.25), and integers.
//
//   strtod:      the library's strtod, the C library's strtod, std::from_chars
//   formatting:  the library's _EFG_Format (%.17g and %e) and gcvt (17 digits), the C library's snprintf
//                (same conversions), std::to_chars with the same precision
//
// _EFG_Format hands back pieces and zero counts for the runtime's printf to emit; the "assembled" rows
// add the copying of the pieces into one string, which is what snprintf and to_chars deliver. The library
// is reached through its exported entry points (an indirect call), as a client does. Ratios: ours / peer.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numerics_test.h"

namespace {

using numerics_test::Build;
using numerics_test::Library;

enum Corpus { kRandom, kShort, kIntegers };

struct Corpora {
  std::vector<std::string> text[3];
  std::vector<double> value[3];

  Corpora() {
    std::mt19937_64 random(2024);
    char b[64];
    for (int i = 0; i < 1024; ++i) {
      double d;
      do {
        d = numerics_test::Double(random());
      } while (!std::isfinite(d));
      std::snprintf(b, sizeof b, "%.17g", d);
      Add(kRandom, b);
      std::snprintf(b, sizeof b, "%d.%d", static_cast<int>(random() % 1000), static_cast<int>(random() % 100));
      Add(kShort, b);
      std::snprintf(b, sizeof b, "%lld", static_cast<long long>(random() % 10000000000ll));
      Add(kIntegers, b);
    }
  }
  void Add(Corpus c, const char *t) {
    text[c].push_back(t);
    value[c].push_back(std::strtod(t, nullptr));
  }
};

const Corpora &Data() {
  static const Corpora corpora;
  return corpora;
}

const Library &Lib() { return Library::Get(Build::Stk); }

// ---- text to double -----------------------------------------------------------------------------------

void StrtodOurs(benchmark::State &state) {
  const auto &texts = Data().text[state.range(0)];
  auto strtod = Lib().Fn<double(const char *, char **)>("strtod");
  size_t i = 0;
  for (auto _ : state) {
    char *end;
    benchmark::DoNotOptimize(strtod(texts[i].c_str(), &end));
    i = (i + 1) & 1023;
  }
}

void StrtodCLibrary(benchmark::State &state) {
  const auto &texts = Data().text[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    char *end;
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), &end));
    i = (i + 1) & 1023;
  }
}

void StrtodFromChars(benchmark::State &state) {
  const auto &texts = Data().text[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    double d;
    const std::string &t = texts[i];
    benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), d));
    benchmark::DoNotOptimize(d);
    i = (i + 1) & 1023;
  }
}

// ---- double to text -----------------------------------------------------------------------------------

using EfgFn = char *(char *, PrintArgPointer *, PrintSpec *);

template <bool kAssemble>
void Efg(benchmark::State &state, char conversion, int precision) {
  const auto &values = Data().value[state.range(0)];
  auto efg = Lib().Fn<EfgFn>("_EFG_Format");
  char buffer[64], text[512];
  size_t i = 0;
  for (auto _ : state) {
    PrintSpec spec{};
    spec.precision = precision;
    spec.conversion = static_cast<unsigned char>(conversion);
    PrintArgPointer args = reinterpret_cast<PrintArgPointer>(const_cast<double *>(&values[i]));
    efg(buffer, &args, &spec);
    if constexpr (kAssemble) {
      char *out = text;
      if (spec.prefix_count) *out++ = buffer[0];
      std::memcpy(out, buffer + 1, spec.lead_chars);
      out += spec.lead_chars;
      std::memset(out, '0', spec.lead_zeros);
      out += spec.lead_zeros;
      std::memcpy(out, buffer + 1 + spec.lead_chars, spec.tail_chars);
      out += spec.tail_chars;
      std::memset(out, '0', spec.tail_zeros);
      out += spec.tail_zeros;
      *out = '\0';
      benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(buffer);
    i = (i + 1) & 1023;
  }
}

void EfgG17(benchmark::State &state) { Efg<false>(state, 'g', 17); }
void EfgG17Assembled(benchmark::State &state) { Efg<true>(state, 'g', 17); }
void EfgE(benchmark::State &state) { Efg<false>(state, 'e', -1); }
void EfgEAssembled(benchmark::State &state) { Efg<true>(state, 'e', -1); }

void GcvtOurs(benchmark::State &state) {
  const auto &values = Data().value[state.range(0)];
  auto gcvt = Lib().Fn<char *(double, int, char *)>("gcvt");
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gcvt(values[i], 17, buffer));
    i = (i + 1) & 1023;
  }
}

void Snprintf(benchmark::State &state, const char *format) {
  const auto &values = Data().value[state.range(0)];
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, format, values[i]));
    i = (i + 1) & 1023;
  }
}
void SnprintfG17(benchmark::State &state) { Snprintf(state, "%.17g"); }
void SnprintfE(benchmark::State &state) { Snprintf(state, "%e"); }

void ToChars(benchmark::State &state, std::chars_format format, int precision) {
  const auto &values = Data().value[state.range(0)];
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, values[i], format, precision));
    i = (i + 1) & 1023;
  }
}
void ToCharsG17(benchmark::State &state) { ToChars(state, std::chars_format::general, 17); }
void ToCharsE(benchmark::State &state) { ToChars(state, std::chars_format::scientific, 6); }

// 0: random doubles (%.17g), 1: short decimals, 2: integers.
#define CORPORA ->Arg(kRandom)->Arg(kShort)->Arg(kIntegers)
BENCHMARK(StrtodOurs) CORPORA;
BENCHMARK(StrtodCLibrary) CORPORA;
BENCHMARK(StrtodFromChars) CORPORA;
BENCHMARK(EfgG17) CORPORA;
BENCHMARK(EfgG17Assembled) CORPORA;
BENCHMARK(GcvtOurs) CORPORA;
BENCHMARK(SnprintfG17) CORPORA;
BENCHMARK(ToCharsG17) CORPORA;
BENCHMARK(EfgE) CORPORA;
BENCHMARK(EfgEAssembled) CORPORA;
BENCHMARK(SnprintfE) CORPORA;
BENCHMARK(ToCharsE) CORPORA;

}  // namespace

BENCHMARK_MAIN();
