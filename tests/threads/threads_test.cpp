// Many threads at once: every export in the mix gives, on every thread, exactly the result it gives on
// one thread, while another thread keeps installing and removing error handlers. The mix runs once per
// path (the x87 or the software one, chosen before the threads start: the flag is process-wide): error
// reports through the default handler, elementary functions, text to double, ecvt (each thread has its
// own conversion buffer), the printf formatter and the 80-bit operations. Run under the tsan
// configuration, this also shows that no data race is reported.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "numerics_test.h"

namespace numerics_test {
namespace {

// One call of the mix: computes a fingerprint of its result (bits, errno) for input i.
struct Work {
  const char *what;
  std::function<uint64_t(int)> run;
};

// One fingerprint of several words (FNV-1a over their bytes).
uint64_t Fingerprint(std::initializer_list<uint64_t> words) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint64_t w : words)
    for (int k = 0; k < 8; ++k) h = (h ^ ((w >> (8 * k)) & 0xFF)) * 0x100000001B3ull;
  return h;
}

uint64_t Fingerprint(const std::string &text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

// The bits of r, with every NaN as one pattern: the x87 kernels' NaN for an infinite argument takes its
// sign from condition codes that the invalid FPREM leaves undefined, so only its class is defined.
uint64_t NaNAsOne(double r) { return r != r ? 0x7FF8000000000000ull : Bits(r); }

// An argument for input i: now and then a special value (zeros, infinities, a NaN, a subnormal, the
// largest double), otherwise of either sign and over a wide range of exponents.
double Argument(int i) {
  static const double specials[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 4e-320, 1.7976931348623157e308, 0.5};
  if (i % 9 == 0) return specials[(i / 9) % 8];
  const double fraction = i * 0.6180339887498949 - std::floor(i * 0.6180339887498949);
  return std::ldexp(1.0 + fraction, i % 41 - 20) * (i % 3 ? 1 : -1);
}

std::vector<Work> Mix(const Library &lib) {
  std::vector<Work> mix;
  // Elementary functions, with their domain and range errors reported through the default handler.
  for (const char *name : {"sin", "exp", "log", "sqrt"}) {
    auto fn = lib.Fn<double(double)>(name);
    mix.push_back({name, [=](int i) {
                     errno = 0;
                     const double r = fn(i % 7 == 0 ? 800.0 * (i % 2 ? 1 : -1) : Argument(i));
                     return Fingerprint({NaNAsOne(r), static_cast<uint64_t>(errno)});
                   }});
  }
  for (const char *name : {"pow", "atan2"}) {
    auto fn = lib.Fn<double(double, double)>(name);
    mix.push_back({name, [=](int i) {
                     errno = 0;
                     const double r = fn(Argument(i), Argument(i * 7 + 3) / 64);
                     return Fingerprint({Bits(r), static_cast<uint64_t>(errno)});
                   }});
  }
  auto strtod = lib.Fn<double(const char *, char **)>("strtod");
  mix.push_back({"strtod", [=](int i) {
                   char text[64];
                   switch (i % 4) {
                     case 0: std::snprintf(text, sizeof text, " %d.%07de%d", i, i * 7919 % 10000000, i % 700 - 350); break;
                     case 1: std::snprintf(text, sizeof text, "-0x1.%xp%d", i * 40503, i % 2200 - 1100); break;
                     case 2: std::snprintf(text, sizeof text, "%.17g", Argument(i)); break;
                     default: std::snprintf(text, sizeof text, "%s%d", i % 8 == 3 ? "nan(" : "1e-", 300 + i % 40); break;
                   }
                   char *end;
                   errno = 0;
                   const double r = strtod(text, &end);
                   return Fingerprint({Bits(r), static_cast<uint64_t>(end - text), static_cast<uint64_t>(errno)});
                 }});
  auto ecvt = lib.Fn<char *(double, int, int *, int *)>("ecvt");
  mix.push_back({"ecvt", [=](int i) {
                   int point, sign;
                   const char *digits = ecvt(Argument(i), i % 25, &point, &sign);
                   return Fingerprint(std::string(digits) + "/" + std::to_string(point) + "/" + std::to_string(sign));
                 }});
  auto efg = lib.Fn<char *(char *, PrintArgPointer *, PrintSpec *)>("_EFG_Format");
  mix.push_back({"_EFG_Format", [=](int i) {
                   PrintSpec spec{};
                   spec.conversion = static_cast<unsigned char>("eEfFgG"[i % 6]);
                   spec.precision = i % 30 - 1;
                   spec.flag_bits = static_cast<unsigned char>(i % 8);
                   unsigned char args[8];
                   const double x = Argument(i);
                   std::memcpy(args, &x, 8);
                   PrintArgPointer p = args;
                   char buffer[40] = {};
                   efg(buffer, &p, &spec);
                   const std::string text(buffer, 1 + static_cast<size_t>(spec.lead_chars + spec.tail_chars));
                   return Fingerprint({Fingerprint(text), static_cast<uint64_t>(spec.prefix_count),
                                       static_cast<uint64_t>(spec.lead_zeros), static_cast<uint64_t>(spec.tail_zeros)});
                 }});
  using Ext80Op = void(const ExtendedReal *, const ExtendedReal *, ExtendedReal *);
  auto add = lib.Fn<Ext80Op>("__FLDA"), multiply = lib.Fn<Ext80Op>("__FLDM"), divide = lib.Fn<Ext80Op>("__FLDD");
  auto compare = lib.Fn<int(const ExtendedReal *, const ExtendedReal *)>("__FLDC");
  auto to_double = lib.Fn<void(const ExtendedReal *, double *)>("__iLDFD");
  mix.push_back({"80-bit operations", [=](int i) {
                   const uint64_t b = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
                   const ExtendedReal x = Extended(static_cast<uint16_t>(b >> 48), b | (i % 5 ? 1ull << 63 : 0));
                   const ExtendedReal y = Extended(static_cast<uint16_t>(0x3FFF + i % 64 - 32 + (i % 2 ? 0x8000 : 0)), ~b);
                   ExtendedReal sum, product, quotient;
                   add(&x, &y, &sum);
                   multiply(&x, &y, &product);
                   divide(&x, &y, &quotient);
                   double d;
                   to_double(&quotient, &d);
                   return Fingerprint({Significand(sum), SignExponent(sum), Significand(product), SignExponent(product),
                                       Significand(quotient), SignExponent(quotient), Bits(d),
                                       static_cast<uint64_t>(compare(&x, &y))});
                 }});
  auto math1 = lib.Fn<double(MathErrorCode, const double *)>("__math1err");
  auto log87 = lib.Fn<double(double, int)>("__log87_err");
  auto fd_class = lib.Fn<int(double)>("_FDClass");
  auto fl_class = lib.Fn<int(ExtendedReal)>("_FLClass");
  auto sgn = lib.Fn<int(double)>("__sgn");
  mix.push_back({"__math1err", [=](int i) {
                   const double x = i * 0.5;
                   errno = 0;
                   const double r = math1(i % 2 ? 0x2041 : 0x8104, &x);
                   return Bits(r) ^ static_cast<uint64_t>(errno) << 60;
                 }});
  mix.push_back({"__log87_err", [=](int i) {
                   errno = 0;
                   const double r = log87(i % 3 ? -1.0 * i : 0.0, FUNC_LOG);
                   return Bits(r) ^ static_cast<uint64_t>(errno) << 60;
                 }});
  mix.push_back({"classification", [=](int i) {
                   const uint64_t b = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
                   return static_cast<uint64_t>(fd_class(Double(b)) * 100 + sgn(Double(b)) * 10 +
                                                fl_class(Extended(static_cast<uint16_t>(b >> 48), b)));
                 }});
  return mix;
}

int Decline(MathExceptionRecord *) { return 0; }  // declines, as the default does: results stay the same

class Threads : public PathTest {};

TEST_P(Threads, EveryThreadGetsTheSingleThreadedResult) {
  constexpr int kThreads = 16, kCalls = 1000;
  const std::vector<Work> mix = Mix(lib());

  // The default handler writes a line per report; keep them out of the test output.
  fflush(stderr);
  const int saved = dup(2);
#if defined(_WIN32)
  // A file rather than NUL: under Wine every write to the NUL device is a round trip to the
  // wineserver, and the unbuffered standard error writes once per report.
  const std::string sink = std::string("threads_stderr_") + BuildName(std::get<0>(GetParam())) + "_" +
                           PathName(std::get<1>(GetParam())) + ".txt";
  FILE *null = fopen(sink.c_str(), "w");
#else
  FILE *null = fopen("/dev/null", "w");
#endif
  ASSERT_NE(null, nullptr);
  dup2(fileno(null), 2);

  std::vector<std::vector<uint64_t>> expected(mix.size(), std::vector<uint64_t>(kCalls));
  for (size_t w = 0; w < mix.size(); ++w)
    for (int i = 0; i < kCalls; ++i) expected[w][i] = mix[w].run(i);

  auto set_handler = lib().Fn<void(MathHandler)>("_set_matherr");
  std::atomic<bool> done{false};
  std::thread installer([&] {
    while (!done.load()) {
      set_handler(&Decline);
      set_handler(nullptr);
    }
  });
  std::vector<std::atomic<int>> mismatches(mix.size());
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i)
        for (size_t w = 0; w < mix.size(); ++w) {
          const int k = (i + t * 17) % kCalls;
          if (mix[w].run(k) != expected[w][k]) ++mismatches[w];
        }
    });
  for (auto &w : workers) w.join();
  done = true;
  installer.join();

  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(null);
#if defined(_WIN32)
  std::remove(sink.c_str());
#endif
  for (size_t w = 0; w < mix.size(); ++w) EXPECT_EQ(mismatches[w].load(), 0) << mix[w].what;
}

NUMERICS_INSTANTIATE_PATHS(Threads);

// Report lines written by many threads at once stay whole: every line of the stream is one report's.
class ReportLines : public BuildTest {};

TEST_P(ReportLines, OfManyThreadsAtOnceStayWhole) {
  constexpr int kThreads = 8, kReports = 2000;
  lib().Fn<void(MathHandler)>("_set_matherr")(nullptr);  // the default handler: a line per report
  auto sqrt_fn = lib().Fn<double(double)>("sqrt");
  const std::string path = std::string("report_lines_") + BuildName(GetParam()) + ".txt";
  fflush(stderr);
  const int saved = dup(2);
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  dup2(fileno(file), 2);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kReports; ++i) sqrt_fn(-1.0 - i);
    });
  for (auto &t : threads) t.join();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(file);

  FILE *in = fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char line[256];
  int whole = 0, other = 0;
  std::string first_other;
  while (fgets(line, sizeof line, in)) {
    if (std::strcmp(line, "Domain error in sqrt\n") == 0) {
      ++whole;
    } else if (other++ == 0) {
      first_other = line;
    }
  }
  fclose(in);
  std::remove(path.c_str());
  EXPECT_EQ(whole, kThreads * kReports);
  EXPECT_EQ(other, 0) << "first mixed line: " << first_other;
}

NUMERICS_INSTANTIATE_BUILDS(ReportLines);

}  // namespace
}  // namespace numerics_test
