// The software 80-bit arithmetic and conversions, each over a stream of random normal operands, beside
// the x87 doing the same operation on the same ten-byte values in memory (load, operate, store).
//
// Operands: random significands with the integer bit set, random signs, exponents within 2^-20..2^20 of
// 1 (sums align and cancel, products and quotients stay normal). Each pass runs over 1024 operands held
// in the first level cache; the library is reached through its exported entry points (an indirect call),
// the x87 inline. Compare bench_ext80 --benchmark_filter=Add/ lines: ours / x87 is the ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "numerics_test.h"
#include "test_helpers.h"

namespace {


// Times an exported software routine and a matching inline x87 instruction in pairs, each pair
// looping over the same shared operand arrays. main registers the benchmark functions under
// grouped names; when one runs, it looks up its export if it has one, takes raw pointers into a
// lazily built operand set, and hands a small per-index body to Run or RunWide. The operand arrays
// are filled once and then only read, while the result array r is shared scratch that one
// benchmark after another overwrites. Results are stored but never checked against each other, so
// these programs measure time and not correctness.
constexpr int kStream = 1024;

// Each vector gets its full length in the constructor and is never resized, which keeps the raw
// pointers in Arrays valid for the whole run. r is the only member the benchmarks write to.
struct Streams {
  std::vector<ExtendedReal> a, b, r;
  std::vector<double> d;
  std::vector<float> f;
  std::vector<int> i4;
  std::vector<long long> i8;   // signed 64-bit integers of every length
  std::vector<long long> u4;   // 32-bit unsigned values, zero-extended for the x87's 64-bit load
  std::vector<ExtendedReal> small;  // normal values below 2^31 in magnitude, for the 32-bit conversions

  Streams() : a(kStream), b(kStream), r(kStream), d(kStream), f(kStream), i4(kStream), i8(kStream), u4(kStream),
              small(kStream) {
    // The fixed starting state makes the operands repeat from run to run, so timings of separate
    // runs refer to the same values.
    uint64_t state = 12345;
    auto next = [&state] { return numerics_test::SplitMix64Next(state); };
    auto normal = [&](int spread) {
      const uint64_t bits = next();
      // Builds the 16-bit sign and exponent word: bit 15 is the sign, the rest the exponent biased
      // by 16383. With spread 20 the remainder is 0..40, so the exponent field runs from 16363
      // (2^-20) to 16403 (2^20). It stays below 0x8000, so the OR cannot disturb the sign.
      const uint16_t se = static_cast<uint16_t>((bits & 0x8000) | (16383 - spread + bits % (2 * spread + 1)));
      // The top significand bit is explicit in the 80-bit format and must be set for a normal
      // number; without it the x87 would reject the operand as an invalid encoding.
      return numerics_test::Extended(se, next() | 0x8000000000000000);
    };
    for (int i = 0; i < kStream; ++i) {
      a[i] = normal(20);
      b[i] = normal(20);
      // Exponents 0..30 above the bias keep the magnitude from 1 to just under 2^31, so truncation
      // always fits a signed 32-bit integer. The sign is random here too.
      small[i] = numerics_test::Extended(static_cast<uint16_t>((next() & 0x8000) | (16383 + next() % 31)),
                                         next() | 0x8000000000000000);  // 1 .. 2^31
      // The mask keeps the sign and the 52 fraction bits and clears the exponent field, which is
      // then filled with 983..1063, that is 2^-40..2^40. No zero, subnormal, infinity or NaN can
      // arise.
      d[i] = numerics_test::Double((next() & 0x800FFFFFFFFFFFFF) | (uint64_t{1023 - 40 + next() % 81} << 52));
      // The same construction for float: the mask clears the 8 exponent bits, and 107..147 shifted
      // into place gives 2^-20..2^20 without reaching the sign bit.
      f[i] = numerics_test::Float(static_cast<uint32_t>((next() & 0x807FFFFF) | ((127 - 20 + next() % 41) << 23)));
      // A shift of 32..63 leaves at most 32 down to 1 significant bits, so short and long integers
      // are equally represented. Only an unreduced 32-bit value with its top bit set turns
      // negative in the cast.
      i4[i] = static_cast<int>(next() >> (32 + next() % 32));
      // Shifts of 0..63 vary the length the same way over 64 bits; a negative value needs a shift
      // of 0 and a set top bit.
      i8[i] = static_cast<long long>(next() >> (next() % 64));
      u4[i] = static_cast<long long>(next() >> (32 + next() % 32));
    }
  }
};

// The streams' storage as plain pointers.
struct Arrays {
  // Takes the streams by non-const reference because r is written through. The pointers are
  // borrowed, so the Streams object must outlive this one; the static in S() does.
  explicit Arrays(Streams &s)
      : a(s.a.data()), b(s.b.data()), r(s.r.data()), small(s.small.data()), d(s.d.data()), f(s.f.data()),
        i4(s.i4.data()), i8(s.i8.data()), u4(s.u4.data()) {}
  const ExtendedReal *a, *b;
  ExtendedReal *r;
  const ExtendedReal *small;
  const double *d;
  const float *f;
  const int *i4;
  const long long *i8, *u4;
};

// Built on the first call, which each benchmark makes before its timed loop, so filling the
// streams is never part of a measurement.
Streams &S() {
  static Streams s;
  return s;
}

template <class F>
F *Entry(const char *name) {
  // The lookup ends the program with a message if the export is missing, so callers use the
  // pointer without a null check. They call this ahead of the timed loop.
  return bench::OursPointer<F>(name);
}

// The bodies capture raw pointers by value, so that the loop keeps them in registers across the calls.
template <class Body>
void Run(benchmark::State &state, Body body) {
  // One benchmark iteration is a whole pass of 1024 operations, so the reported time is per pass
  // and the item rate set below is per operation. ClobberMemory makes the compiler treat the
  // stored results as read, which keeps it from dropping the stores.
  for (auto _ : state) {
    for (int i = 0; i < kStream; ++i) body(i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kStream);
}

using PointerOp = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);
using ValueOp = ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned);

void Pointer(benchmark::State &state, const char *name) {
  PointerOp *fn = Entry<PointerOp>(name);
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(&s.a[i], &s.b[i], &s.r[i]); });
}

// Passes each operand as two integers, its 64-bit significand and its sign and exponent word, and
// gets the result back by value. Splitting the ten bytes happens inside the loop, so its cost
// counts towards the timing, unlike in Pointer, which passes addresses only.
void Value(benchmark::State &state, const char *name) {
  ValueOp *fn = Entry<ValueOp>(name);
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) {
    uint64_t a_sig, b_sig;
    uint16_t a_se, b_se;
    std::memcpy(&a_sig, s.a[i].bytes, 8);
    std::memcpy(&a_se, s.a[i].bytes + 8, 2);
    std::memcpy(&b_sig, s.b[i].bytes, 8);
    std::memcpy(&b_se, s.b[i].bytes + 8, 2);
    s.r[i] = fn(a_sig, a_se, b_sig, b_se);
  });
}

// Expands to a loop body that expects an Arrays named s in the enclosing scope. Loading a and then
// b leaves b in st(0) and a in st(1); op must combine them and pop once, so that the final store
// pops the last value and leaves the x87 stack empty for the next index.
#define X87_BINARY(op)                                                                                  \
  [=](int i) {                                                                                          \
    __asm__ volatile("fldt %1\n\tfldt %2\n\t" op "\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.a[i]), "m"(s.b[i]) \
                     : "st", "st(1)");                                                                  \
  }

void X87Add(benchmark::State &state) { Streams &st = S();
  const Arrays s(st); Run(state, X87_BINARY("faddp")); }
// In AT&T syntax the reversed mnemonic with st(1) as destination computes st(1) - st(0): with a =
// 5 and b = 3 it stores 2. The division below uses fdivrp for the same reason.
void X87Subtract(benchmark::State &state) { Streams &st = S();
  const Arrays s(st); Run(state, X87_BINARY("fsubrp")); }  // a - b
void X87Multiply(benchmark::State &state) { Streams &st = S();
  const Arrays s(st); Run(state, X87_BINARY("fmulp")); }
void X87Divide(benchmark::State &state) { Streams &st = S();
  const Arrays s(st); Run(state, X87_BINARY("fdivrp")); }    // a / b

// The wide set: 16384 pairs of values drawn uniformly from (-1e6, 1e6), so that a third of the sums have
// opposite signs and exponents within 1 of each other (they cancel) and the quotients' operands spread
// over 40 binades. Times per pass of the 16384 pairs (group names end /wide).
constexpr int kWide = 16384;

// At ten bytes or more per value the three arrays take at least 480 KiB, far more than the small
// streams. The operands start as doubles, so the low 11 bits of each 64-bit significand are zero,
// whereas the small streams fill all of them.
struct Wide {
  std::vector<ExtendedReal> a, b, r;
  Wide() : a(kWide), b(kWide), r(kWide) {
    std::mt19937_64 gen(28);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    for (int i = 0; i < kWide; ++i) {
      const long double x = d(gen), y = d(gen);
      // Only the first ten bytes of an x87 long double carry the value; the rest of the object is
      // padding and is left out.
      std::memcpy(a[i].bytes, &x, 10);
      std::memcpy(b[i].bytes, &y, 10);
    }
  }
};

Wide &W() {
  static Wide w;
  return w;
}

template <class Body>
void RunWide(benchmark::State &state, Body body) {
  for (auto _ : state) {
    for (int i = 0; i < kWide; ++i) body(i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWide);
}

void PointerWide(benchmark::State &state, const char *name) {
  PointerOp *fn = Entry<PointerOp>(name);
  Wide &w = W();
  const ExtendedReal *a = w.a.data(), *b = w.b.data();
  ExtendedReal *r = w.r.data();
  RunWide(state, [=](int i) { fn(&a[i], &b[i], &r[i]); });
}

// Expands to a complete benchmark function rather than a loop body, so it can be registered
// directly. The operand order on the x87 stack is that of X87_BINARY, and op has to meet the same
// condition of popping exactly once.
#define X87_WIDE(op)                                                                          \
  [](benchmark::State &state) {                                                               \
    Wide &w = W();                                                                            \
    const ExtendedReal *a = w.a.data(), *b = w.b.data();                                      \
    ExtendedReal *r = w.r.data();                                                             \
    RunWide(state, [=](int i) {                                                               \
      __asm__ volatile("fldt %1\n\tfldt %2\n\t" op "\n\tfstpt %0" : "=m"(r[i]) : "m"(a[i]), "m"(b[i]) \
                       : "st", "st(1)");                                                      \
    });                                                                                       \
  }

// The results are integers, so they go to a local vector instead of the shared r; it is allocated
// before the timed loop and outlives it.
void OursCompare(benchmark::State &state) {
  auto *fn = Entry<int(const ExtendedReal *, const ExtendedReal *)>("__FLDC");
  Streams &st = S();
  const Arrays s(st);
  std::vector<int> out_vector(kStream);
  int *out = out_vector.data();
  Run(state, [=](int i) { out[i] = fn(&s.a[i], &s.b[i]); });
}

void X87Compare(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  std::vector<int> out_vector(kStream);
  int *out = out_vector.data();
  Run(state, [=](int i) {
    long double x, y;
    std::memcpy(&x, s.a[i].bytes, 10);
    std::memcpy(&y, s.b[i].bytes, 10);
    // Makes the compiler treat x and y as unknown values, so that the comparison really takes
    // place at run time on both loaded operands.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    // Gives -1, 0 or 1 for less, equal or greater, and 2 when all three tests fail, which takes a
    // NaN. The streams hold normal values only, so 2 does not occur here.
    out[i] = x < y ? -1 : x == y ? 0 : x > y ? 1 : 2;
  });
}

// The floor under every row of ours: an indirect call of a one-instruction export, in the same loop.
void CallFloor(benchmark::State &state) {
  auto *fn = Entry<int(double)>("_FDSign");
  Streams &st = S();
  const Arrays s(st);
  std::vector<int> out_vector(kStream);
  int *out = out_vector.data();
  Run(state, [=](int i) { out[i] = fn(s.d[i]); });
}

// Conversions into the format.
void OursI4LD(benchmark::State &state) {
  auto *fn = Entry<void(int, ExtendedReal *)>("__I4LD");
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(s.i4[i], &s.r[i]); });
}
void X87I4LD(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { __asm__ volatile("fildl %1\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.i4[i]) : "st"); });
}
void OursU4LD(benchmark::State &state) {
  auto *fn = Entry<void(unsigned, ExtendedReal *)>("__U4LD");
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(static_cast<unsigned>(s.u4[i]), &s.r[i]); });
}
void X87U4LD(benchmark::State &state) {  // the x87 has no unsigned load: the zero-extended 64-bit value
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { __asm__ volatile("fildll %1\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.u4[i]) : "st"); });
}
void OursI8LD(benchmark::State &state) {
  auto *fn = Entry<void(const long long *, ExtendedReal *)>("__I8LD");
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(&s.i8[i], &s.r[i]); });
}
void OursU8LD(benchmark::State &state) {
  auto *fn = Entry<void(const unsigned long long *, ExtendedReal *)>("__U8LD");
  Streams &st = S();
  const Arrays s(st);
  // Reads the signed stream's bits as unsigned, so a negative entry counts as 2^63 or more here
  // while the x87 peer loads it as negative.
  Run(state, [=](int i) { fn(reinterpret_cast<const unsigned long long *>(&s.i8[i]), &s.r[i]); });
}
void X87I8LD(benchmark::State &state) {  // also the peer of __U8LD (the x87 loads signed integers only)
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { __asm__ volatile("fildll %1\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.i8[i]) : "st"); });
}
void OursFDLD(benchmark::State &state) {
  auto *fn = Entry<void(const double *, ExtendedReal *)>("__iFDLD");
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(&s.d[i], &s.r[i]); });
}
void X87FDLD(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { __asm__ volatile("fldl %1\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.d[i]) : "st"); });
}
void OursFSLD(benchmark::State &state) {
  auto *fn = Entry<void(const float *, ExtendedReal *)>("__iFSLD");
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { fn(&s.f[i], &s.r[i]); });
}
void X87FSLD(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  Run(state, [=](int i) { __asm__ volatile("flds %1\n\tfstpt %0" : "=m"(s.r[i]) : "m"(s.f[i]) : "st"); });
}

// Conversions out of the format.
template <class R>
void OursToInteger(benchmark::State &state, const char *name) {
  // R is both the export's return type and the element type of the output, which lets one body
  // serve the signed and the unsigned conversions that return their result.
  auto *fn = Entry<R(const ExtendedReal *)>(name);
  Streams &st = S();
  const Arrays s(st);
  std::vector<R> out_vector(kStream);
  R *out = out_vector.data();
  Run(state, [=](int i) { out[i] = fn(&s.small[i]); });
}
// FISTTP truncates whatever the rounding mode is, so no control word has to be changed and
// restored around the store. It needs a processor with SSE3.
void X87LDI4(benchmark::State &state) {  // truncating store (FISTTP)
  Streams &st = S();
  const Arrays s(st);
  std::vector<int> out_vector(kStream);
  int *out = out_vector.data();
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfisttpl %0" : "=m"(out[i]) : "m"(s.small[i]) : "st"); });
}
void X87LDU4(benchmark::State &state) {  // truncating 64-bit store, its low half
  Streams &st = S();
  const Arrays s(st);
  std::vector<long long> out_vector(kStream);
  long long *out = out_vector.data();
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfisttpll %0" : "=m"(out[i]) : "m"(s.small[i]) : "st"); });
}
// FISTP follows the current rounding mode, which is to nearest even by default: 2.5 gives 2 and
// 3.5 gives 4, where the truncating store gives 2 and 3.
void X87RLDU4(benchmark::State &state) {  // rounding 64-bit store (to nearest even: the same shape)
  Streams &st = S();
  const Arrays s(st);
  std::vector<long long> out_vector(kStream);
  long long *out = out_vector.data();
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfistpll %0" : "=m"(out[i]) : "m"(s.small[i]) : "st"); });
}
void OursLDI8(benchmark::State &state) {
  auto *fn = Entry<void(const ExtendedReal *, long long *)>("__LDI8");
  Streams &st = S();
  const Arrays s(st);
  std::vector<long long> out_vector(kStream);
  long long *out = out_vector.data();
  // Reads the a stream, whose magnitudes stay below 2^21 and so fit easily. Exponents below zero,
  // 20 of the 41 possible, truncate to 0.
  Run(state, [=](int i) { fn(&s.a[i], &out[i]); });
}
void X87LDI8(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  std::vector<long long> out_vector(kStream);
  long long *out = out_vector.data();
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfisttpll %0" : "=m"(out[i]) : "m"(s.a[i]) : "st"); });
}
void OursLDFD(benchmark::State &state) {
  auto *fn = Entry<void(const ExtendedReal *, double *)>("__iLDFD");
  Streams &st = S();
  const Arrays s(st);
  std::vector<double> out_vector(kStream);
  double *out = out_vector.data();
  // Narrowing rounds the 64-bit significand to 53 bits. The exponents of a lie well inside the
  // range of double, so neither overflow nor subnormal results are timed.
  Run(state, [=](int i) { fn(&s.a[i], &out[i]); });
}
void X87LDFD(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  std::vector<double> out_vector(kStream);
  double *out = out_vector.data();
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfstpl %0" : "=m"(out[i]) : "m"(s.a[i]) : "st"); });
}
void OursLDFS(benchmark::State &state) {
  auto *fn = Entry<void(const ExtendedReal *, float *)>("__iLDFS");
  Streams &st = S();
  const Arrays s(st);
  std::vector<float> out_vector(kStream);
  float *out = out_vector.data();
  Run(state, [=](int i) { fn(&s.a[i], &out[i]); });
}
void X87LDFS(benchmark::State &state) {
  Streams &st = S();
  const Arrays s(st);
  std::vector<float> out_vector(kStream);
  float *out = out_vector.data();
  // The store rounds to 24 significant bits, and the exponents of a also fit float, so this too
  // stays on the normal path.
  Run(state, [=](int i) { __asm__ volatile("fldt %1\n\tfstps %0" : "=m"(out[i]) : "m"(s.a[i]) : "st"); });
}

}  // namespace

// Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered by
// then and passes the filter. Arguments after the function, such as the export name, are forwarded
// to it on each run, so one function serves several exports.
int main(int argc, char **argv) {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("CallFloor/_FDSign", CallFloor);
  RegisterBenchmark("Add/__FLDA", Pointer, "__FLDA");
  RegisterBenchmark("Add/___LDA", Value, "___LDA");
  RegisterBenchmark("Add/x87", X87Add);
  RegisterBenchmark("Subtract/__FLDS", Pointer, "__FLDS");
  RegisterBenchmark("Subtract/x87", X87Subtract);
  RegisterBenchmark("Multiply/__FLDM", Pointer, "__FLDM");
  RegisterBenchmark("Multiply/___LDM", Value, "___LDM");
  RegisterBenchmark("Multiply/x87", X87Multiply);
  RegisterBenchmark("Divide/__FLDD", Pointer, "__FLDD");
  RegisterBenchmark("Divide/___LDD", Value, "___LDD");
  RegisterBenchmark("Divide/x87", X87Divide);
  RegisterBenchmark("Add/wide/__FLDA", PointerWide, "__FLDA");
  RegisterBenchmark("Add/wide/x87", X87_WIDE("faddp"));
  RegisterBenchmark("Divide/wide/__FLDD", PointerWide, "__FLDD");
  RegisterBenchmark("Divide/wide/x87", X87_WIDE("fdivrp"));
  RegisterBenchmark("Compare/__FLDC", OursCompare);
  RegisterBenchmark("Compare/x87", X87Compare);
  RegisterBenchmark("I4LD/__I4LD", OursI4LD);
  RegisterBenchmark("I4LD/x87", X87I4LD);
  RegisterBenchmark("U4LD/__U4LD", OursU4LD);
  RegisterBenchmark("U4LD/x87", X87U4LD);
  RegisterBenchmark("I8LD/__I8LD", OursI8LD);
  // Filed under I8LD so that a filter on that group shows it next to the signed x87 load it is
  // measured against.
  RegisterBenchmark("I8LD/__U8LD", OursU8LD);
  RegisterBenchmark("I8LD/x87", X87I8LD);
  RegisterBenchmark("FDLD/__iFDLD", OursFDLD);
  RegisterBenchmark("FDLD/x87", X87FDLD);
  RegisterBenchmark("FSLD/__iFSLD", OursFSLD);
  RegisterBenchmark("FSLD/x87", X87FSLD);
  RegisterBenchmark("LDI4/__LDI4", OursToInteger<int>, "__LDI4");
  RegisterBenchmark("LDI4/x87", X87LDI4);
  RegisterBenchmark("LDU4/__LDU4", OursToInteger<unsigned>, "__LDU4");
  RegisterBenchmark("LDU4/x87", X87LDU4);
  RegisterBenchmark("RLDU4/__RLDU4", OursToInteger<unsigned>, "__RLDU4");
  RegisterBenchmark("RLDU4/x87", X87RLDU4);
  RegisterBenchmark("LDI8/__LDI8", OursLDI8);
  RegisterBenchmark("LDI8/x87", X87LDI8);
  RegisterBenchmark("LDFD/__iLDFD", OursLDFD);
  RegisterBenchmark("LDFD/x87", X87LDFD);
  RegisterBenchmark("LDFS/__iLDFS", OursLDFS);
  RegisterBenchmark("LDFS/x87", X87LDFS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
