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

#include "bench_support.h"
#include "numerics_test.h"

namespace {


// Times number parsing and printing over three corpora of 1024 entries. Each benchmark function
// takes its corpus from Data() and looks up any library export before its timed loop, so neither
// cost is measured, then steps through the entries, wrapping at the end. The parsers read the
// corpus texts, and the formatters read the doubles parsed from those same texts. RegisterAll
// crosses the table of contenders with the table of corpora and registers one benchmark per pair.
enum Corpus { kRandom, kShort, kIntegers };

// Both arrays are indexed by Corpus and run in parallel: value[c][i] is the double that text[c][i]
// reads as. Every corpus must hold exactly 1024 entries, because the loops wrap with & 1023: after
// index 1023, 1024 & 1023 gives 0.
struct Corpora {
  std::vector<std::string> text[3];
  std::vector<double> value[3];

  Corpora() {
    // The fixed seed makes every run of a build time the same inputs.
    std::mt19937_64 random(2024);
    char b[64];
    for (int i = 0; i < 1024; ++i) {
      double d;
      // Draws again until the value is finite, so no "inf" or "nan" text enters the corpus.
      do {
        d = numerics_test::Double(random());
      } while (!std::isfinite(d));
      std::snprintf(b, sizeof b, "%.17g", d);
      Add(kRandom, b);
      // The fraction is printed without padding: 42 and 5 give "42.5", not "42.05". The largest
      // text is "999.99".
      std::snprintf(b, sizeof b, "%d.%d", static_cast<int>(random() % 1000), static_cast<int>(random() % 100));
      Add(kShort, b);
      std::snprintf(b, sizeof b, "%lld", static_cast<long long>(random() % 10000000000ll));
      Add(kIntegers, b);
    }
  }
  // Parses with the C library for every contender, so the values never depend on the library being
  // timed.
  void Add(Corpus c, const char *t) {
    text[c].push_back(t);
    value[c].push_back(std::strtod(t, nullptr));
  }
};

const Corpora &Data() {
  // Built on the first call and shared by all later benchmarks.
  static const Corpora corpora;
  return corpora;
}


// ---- text to double -----------------------------------------------------------------------------------

void StrtodOurs(benchmark::State &state, int corpus) {
  const auto &texts = Data().text[corpus];
  auto strtod = bench::Ours<double(const char *, char **)>("strtod");
  size_t i = 0;
  for (auto _ : state) {
    char *end;
    benchmark::DoNotOptimize(strtod(texts[i].c_str(), &end));
    i = (i + 1) & 1023;
  }
}

void StrtodCLibrary(benchmark::State &state, int corpus) {
  const auto &texts = Data().text[corpus];
  size_t i = 0;
  for (auto _ : state) {
    char *end;
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), &end));
    i = (i + 1) & 1023;
  }
}

void StrtodFromChars(benchmark::State &state, int corpus) {
  const auto &texts = Data().text[corpus];
  size_t i = 0;
  for (auto _ : state) {
    double d;
    const std::string &t = texts[i];
    // The result holds only the end pointer and error code; the number goes to d, which is
    // therefore kept alive separately on the next line.
    benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), d));
    benchmark::DoNotOptimize(d);
    i = (i + 1) & 1023;
  }
}

// ---- double to text -----------------------------------------------------------------------------------

using EfgFn = char *(char *, PrintArgPointer *, PrintSpec *);

// kAssemble is a template parameter, so the plain rows carry neither the copying nor a test for it
// in the timed loop.
template <bool kAssemble>
void Efg(benchmark::State &state, int corpus, char conversion, int precision) {
  const auto &values = Data().value[corpus];
  auto efg = bench::Ours<EfgFn>("_EFG_Format");
  char buffer[64], text[512];
  size_t i = 0;
  for (auto _ : state) {
    // The call reports its piece counts in spec, so each iteration starts from a zeroed one.
    PrintSpec spec{};
    spec.precision = precision;
    spec.conversion = static_cast<unsigned char>(conversion);
    PrintArgPointer args = reinterpret_cast<PrintArgPointer>(const_cast<double *>(&values[i]));
    efg(buffer, &args, &spec);
    if constexpr (kAssemble) {
      char *out = text;
      // The prefix character sits in buffer[0] and the digits start at buffer[1]. With
      // prefix_count 1, lead_chars 3, lead_zeros 2, tail_chars 1 and tail_zeros 0, the text is
      // buffer[0], buffer[1..3], two zeros, then buffer[4]: 7 characters.
      if (spec.prefix_count) *out++ = buffer[0];
      std::memcpy(out, buffer + 1, spec.lead_chars);
      out += spec.lead_chars;
      std::memset(out, '0', spec.lead_zeros);
      out += spec.lead_zeros;
      // The tail follows the lead directly in buffer, since zeros exist only as counts; the source
      // offset therefore skips lead_chars but not lead_zeros.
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

void EfgG17(benchmark::State &state, int corpus) { Efg<false>(state, corpus, 'g', 17); }
void EfgG17Assembled(benchmark::State &state, int corpus) { Efg<true>(state, corpus, 'g', 17); }
void EfgE(benchmark::State &state, int corpus) { Efg<false>(state, corpus, 'e', -1); }
void EfgEAssembled(benchmark::State &state, int corpus) { Efg<true>(state, corpus, 'e', -1); }

void GcvtOurs(benchmark::State &state, int corpus) {
  const auto &values = Data().value[corpus];
  auto gcvt = bench::Ours<char *(double, int, char *)>("gcvt");
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gcvt(values[i], 17, buffer));
    i = (i + 1) & 1023;
  }
}

void Snprintf(benchmark::State &state, int corpus, const char *format) {
  const auto &values = Data().value[corpus];
  // Ample for both formats: %.17g needs at most 24 characters (sign, 17 digits, point, e-308) and
  // a terminator.
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, format, values[i]));
    i = (i + 1) & 1023;
  }
}
void SnprintfG17(benchmark::State &state, int corpus) { Snprintf(state, corpus, "%.17g"); }
void SnprintfE(benchmark::State &state, int corpus) { Snprintf(state, corpus, "%e"); }

void ToChars(benchmark::State &state, int corpus, std::chars_format format, int precision) {
  const auto &values = Data().value[corpus];
  char buffer[64];
  size_t i = 0;
  for (auto _ : state) {
    // to_chars writes no terminating null; the text's end is known only from the returned pointer.
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, values[i], format, precision));
    i = (i + 1) & 1023;
  }
}
void ToCharsG17(benchmark::State &state, int corpus) { ToChars(state, corpus, std::chars_format::general, 17); }
// The 6 matches the default of a bare %e, so 1.5 becomes 1.500000e+00 here as in SnprintfE.
void ToCharsE(benchmark::State &state, int corpus) { ToChars(state, corpus, std::chars_format::scientific, 6); }

// Named <conversion>/<corpus>/<contender>, as scripts/bench-report reads them.
void RegisterAll() {
  using Fn = void (*)(benchmark::State &, int);
  const struct {
    const char *conversion, *who;
    Fn fn;
  } entries[] = {
      {"strtod", "ours", StrtodOurs},       {"strtod", "libc", StrtodCLibrary},
      {"strtod", "from_chars", StrtodFromChars}, {"%.17g", "ours", EfgG17},
      {"%.17g", "ours_assembled", EfgG17Assembled}, {"%.17g", "ours_gcvt", GcvtOurs},
      {"%.17g", "snprintf", SnprintfG17},   {"%.17g", "to_chars", ToCharsG17},
      {"%e", "ours", EfgE},                 {"%e", "ours_assembled", EfgEAssembled},
      {"%e", "snprintf", SnprintfE},        {"%e", "to_chars", ToCharsE},
  };
  const struct {
    const char *name;
    int index;
  } corpora[] = {{"random", kRandom}, {"short", kShort}, {"integers", kIntegers}};
  for (const auto &e : entries)
    for (const auto &c : corpora) {
      // For example "%.17g/short/ours_gcvt"; 12 entries over 3 corpora give 36 names.
      const std::string name = std::string(e.conversion) + "/" + c.name + "/" + e.who;
      // Captures copies, because the benchmarks run after this function's local tables are gone.
      benchmark::RegisterBenchmark(name.c_str(), [fn = e.fn, corpus = c.index](benchmark::State &s) { fn(s, corpus); });
    }
}

}  // namespace

NUMERICS_BENCHMARK_MAIN(RegisterAll)
