#include "kinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace equivalence {

// ---- the edge plan ----

EdgePlan PlanEdges(const std::vector<int> &counts, const std::vector<std::vector<int>> &representatives) {
  EdgePlan plan;
  plan.counts = counts;
  const size_t n = counts.size();
  if (n == 0) return plan;
  long product = 1;
  for (int c : counts) product = product > kEdgeCap ? product : product * c;
  auto mixed = [&](long index) {  // index in the whole product, the first operand varying fastest
    std::vector<int> e(n);
    for (size_t i = 0; i < n; ++i) e[i] = static_cast<int>(index % counts[i]), index /= counts[i];
    return e;
  };
  if (product <= kEdgeCap) {
    for (long k = 0; k < product; ++k) plan.inputs.push_back(mixed(k));
    return plan;
  }
  std::set<std::vector<int>> seen;
  auto add = [&](std::vector<int> e) {
    if (seen.insert(e).second) plan.inputs.push_back(std::move(e));
  };
  std::vector<size_t> swept;  // the operands with more than one edge value
  for (size_t i = 0; i < n; ++i)
    if (counts[i] > 1) swept.push_back(i);
  // Each operand through all its edge values, the others at each of their representatives in turn.
  size_t rounds = 1;
  for (const auto &r : representatives) rounds = std::max(rounds, r.size());
  for (size_t i : swept)
    for (size_t r = 0; r < rounds; ++r)
      for (int k = 0; k < counts[i]; ++k) {
        std::vector<int> e(n);
        for (size_t j = 0; j < n; ++j) e[j] = j == i ? k : representatives[j][r % representatives[j].size()];
        add(e);
      }
  // Each pair in its product, the others at their first representative; a pair gets an even share of
  // what is left.
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t a = 0; a < swept.size(); ++a)
    for (size_t b = a + 1; b < swept.size(); ++b) pairs.push_back({swept[a], swept[b]});
  const bool whole_product_left = swept.size() > 2;
  for (size_t p = 0; p < pairs.size(); ++p) {
    const long left = kEdgeCap - static_cast<long>(plan.inputs.size());
    if (left <= 0) break;
    const long share = left / static_cast<long>(pairs.size() - p + (whole_product_left ? 1 : 0));
    const auto [i, j] = pairs[p];
    const long size = static_cast<long>(counts[i]) * counts[j];
    const long take = std::min(size, std::max(share, 1L));
    for (long t = 0; t < take; ++t) {
      const long k = t * size / take;
      std::vector<int> e(n);
      for (size_t m = 0; m < n; ++m) e[m] = representatives[m][0];
      e[i] = static_cast<int>(k % counts[i]);
      e[j] = static_cast<int>(k / counts[i]);
      add(e);
    }
  }
  // The whole product, thinned evenly, in what is left.
  const long left = kEdgeCap - static_cast<long>(plan.inputs.size());
  if (whole_product_left && left > 0) {
    long long size = 1;
    for (int c : counts) size *= c;
    for (long t = 0; t < left; ++t) add(mixed(static_cast<long>(static_cast<long long>(t) * size / left)));
  }
  return plan;
}

std::string DescribeCoverage(const EdgePlan &plan) {
  std::ostringstream out;
  out << plan.inputs.size() << " edge inputs";
  const size_t n = plan.counts.size();
  std::vector<size_t> swept;
  for (size_t i = 0; i < n; ++i)
    if (plan.counts[i] > 1) swept.push_back(i);
  if (swept.empty()) return out.str();
  out << "; edge values met per operand:";
  for (size_t i : swept) {
    std::set<int> met;
    for (const auto &e : plan.inputs) met.insert(e[i]);
    out << " #" << i + 1 << " " << met.size() << "/" << plan.counts[i];
  }
  if (swept.size() >= 2) {
    out << "; pairs met:";
    for (size_t a = 0; a < swept.size(); ++a)
      for (size_t b = a + 1; b < swept.size(); ++b) {
        std::set<std::pair<int, int>> met;
        for (const auto &e : plan.inputs) met.insert({e[swept[a]], e[swept[b]]});
        out << " #" << swept[a] + 1 << "x#" << swept[b] + 1 << " " << met.size() << "/"
            << static_cast<long>(plan.counts[swept[a]]) * plan.counts[swept[b]];
      }
  }
  if (swept.size() >= 3) {
    long size = 1;
    for (int c : plan.counts) size *= c;
    out << "; all operands: " << plan.inputs.size() << "/" << size;
  }
  return out.str();
}

void WriteRecord(long index, const Config &config, Recorder &input, Recorder &observed) {
  std::string line = "R\t" + std::to_string(index) + "\t" + config.name + "\t" + input.TakeText() + " | " +
                     observed.TakeText() + "\n";
  fwrite(line.data(), 1, line.size(), stdout);
}

namespace {

// ---- the generator of each parameter type ----

template <class T>
struct ParamGenerator {
  static_assert(sizeof(T) == 0, "an export has a parameter type without a generator: add one to kinds.cpp");
};
template <class T>
struct CharUnit : std::bool_constant<std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char16_t>> {};

template <> struct ParamGenerator<double> { using G = GDouble; };
template <> struct ParamGenerator<float> { using G = GFloat; };
template <> struct ParamGenerator<int> { using G = GInt; };
template <> struct ParamGenerator<unsigned> { using G = GUnsigned; };
template <> struct ParamGenerator<time_t> { using G = GTime; };
template <> struct ParamGenerator<ExtendedReal> { using G = GExt; };
template <> struct ParamGenerator<ComplexDouble> { using G = GComplexD; };
template <> struct ParamGenerator<ComplexFloat> { using G = GComplexF; };
template <> struct ParamGenerator<const double *> { using G = GConstPtr<GDouble>; };
template <> struct ParamGenerator<const float *> { using G = GConstPtr<GFloat>; };
template <> struct ParamGenerator<const long long *> { using G = GConstPtr<GInt64<long long>>; };
template <> struct ParamGenerator<const unsigned long long *> { using G = GConstPtr<GInt64<unsigned long long>>; };
template <> struct ParamGenerator<const ExtendedReal *> { using G = GConstPtr<GExt>; };
template <> struct ParamGenerator<const ComplexDouble *> { using G = GConstPtr<GComplexD>; };
template <> struct ParamGenerator<const ComplexFloat *> { using G = GConstPtr<GComplexF>; };
template <> struct ParamGenerator<int *> { using G = GOut<int>; };
template <> struct ParamGenerator<double *> { using G = GOut<double>; };
template <> struct ParamGenerator<float *> { using G = GOut<float>; };
template <> struct ParamGenerator<long long *> { using G = GOut<long long>; };
template <> struct ParamGenerator<ExtendedReal *> { using G = GOut<ExtendedReal>; };
// A complex pointer is a result area (the intrinsics take it first and return it).
template <> struct ParamGenerator<ComplexDouble *> { using G = GResultArea<ComplexDouble>; };
template <> struct ParamGenerator<ComplexFloat *> { using G = GResultArea<ComplexFloat>; };
template <> struct ParamGenerator<MathExceptionRecord *> { using G = GRecord; };
template <> struct ParamGenerator<ConversionControl *> { using G = GControl; };
template <> struct ParamGenerator<PrintArgPointer *> { using G = GPrintArgs; };
template <> struct ParamGenerator<PrintSpec *> { using G = GPrintSpec; };
template <> struct ParamGenerator<const char *> { using G = GText<char>; };
template <> struct ParamGenerator<const char16_t *> { using G = GText<char16_t>; };
template <> struct ParamGenerator<const wchar_t *> { using G = GText<wchar_t>; };
template <> struct ParamGenerator<char **> { using G = GEnd<char>; };
template <> struct ParamGenerator<char16_t **> { using G = GEnd<char16_t>; };
template <> struct ParamGenerator<wchar_t **> { using G = GEnd<wchar_t>; };
// A caller's character buffer: room for the longest result of the formatters (gcvt's digits).
template <> struct ParamGenerator<char *> { using G = GBuffer<char, 400>; };
template <> struct ParamGenerator<char16_t *> { using G = GBuffer<char16_t, 400>; };
template <> struct ParamGenerator<wchar_t *> { using G = GBuffer<wchar_t, 400>; };

// A returned address of a function (the address getters) is recorded as the symbol it names.
template <class R>
using ResultType = std::conditional_t<std::is_pointer_v<R> && std::is_function_v<std::remove_pointer_t<R>>, void *, R>;

// ---- kinds by type, and the overrides where a type says too little ----

template <class F>
struct KindOf;
template <class R, class... A>
struct KindOf<R(A...)> {
  static std::unique_ptr<Kind> Make() { return std::make_unique<FunctionKind<ResultType<R>, typename ParamGenerator<A>::G...>>(); }
};

template <class R, class... G>
std::unique_ptr<Kind> Fn(bool fill_cvt = false) {
  return std::make_unique<FunctionKind<R, G...>>(fill_cvt);
}

// The overrides, one per function type (a second one for the same type does not compile).
// MathErrorCode is an int: the error reporters' first argument is a code.
template <class C>
struct KindOf<C(MathErrorCode, const C *, const C *)> {
  static std::unique_ptr<Kind> Make() {
    return Fn<C, GCode, typename ParamGenerator<const C *>::G, typename ParamGenerator<const C *>::G>();
  }
};
template <class C>
struct KindOf<C(MathErrorCode, const C *)> {
  static std::unique_ptr<Kind> Make() { return Fn<C, GCode, typename ParamGenerator<const C *>::G>(); }
};
// A Bessel order: the recurrences run |n| steps.
template <> struct KindOf<double(int, double)> {
  static std::unique_ptr<Kind> Make() { return Fn<double, GOrder, GDouble>(); }
};
// A polynomial degree within its coefficient array.
template <> struct KindOf<double(double, const double *, int)> {
  static std::unique_ptr<Kind> Make() { return Fn<double, GDouble, GCoefficients, GPolyCount>(); }
};
// ecvt and fcvt: a digit count; they return into the runtime's conversion buffer.
template <class W>
struct KindOf<W *(double, int, int *, int *)> {
  static std::unique_ptr<Kind> Make() { return Fn<W *, GDouble, GCount, GOut<int>, GOut<int>>(true); }
};
// gcvt: a digit count.
template <class W>
struct KindOf<W *(double, int, W *)> {
  static std::unique_ptr<Kind> Make() { return Fn<W *, GDouble, GCount, GBuffer<W, 400>>(); }
};
// __sqrt replaces its operand.
template <> struct KindOf<void(ExtendedReal *)> {
  static std::unique_ptr<Kind> Make() { return Fn<void, GInOut<GExt>>(); }
};
// The value-level 80-bit entries: each operand as its significand and its sign/exponent word.
template <> struct KindOf<ExtendedReal(unsigned long long, unsigned, unsigned long long, unsigned)> {
  static std::unique_ptr<Kind> Make() { return Fn<ExtendedReal, GExtSig, GExtSE, GExtSig, GExtSE>(); }
};
// __LDcvt's buffer: the runtime's conversion buffer size.
template <> struct KindOf<void(const ExtendedReal *, ConversionControl *, char *)> {
  static std::unique_ptr<Kind> Make() { return Fn<void, GConstPtr<GExt>, GControl, GBuffer<char, CRUNTIME_CVT_BUFFER_SIZE>>(); }
};
// _EFG_Format's buffer.
template <> struct KindOf<char *(char *, PrintArgPointer *, PrintSpec *)> {
  static std::unique_ptr<Kind> Make() { return Fn<char *, GBuffer<char, 128>, GPrintArgs, GPrintSpec>(); }
};
// The handler: the tool installs its own around every call.
template <> struct KindOf<void(MathHandler)> {
  static std::unique_ptr<Kind> Make() {
    return std::make_unique<NotCalledKind>("installs the error handler: the tool installs its own handlers around every call");
  }
};

using Factory = std::unique_ptr<Kind> (*)();
struct TableEntry {
  const char *signature;
  Factory make;
};

const std::vector<TableEntry> &Table() {
  static const std::vector<TableEntry> table = [] {
    std::vector<TableEntry> t;
#define NUMERICS_FUNCTION(name, family, type, text) t.push_back({text, &KindOf<type>::Make});
#define NUMERICS_DATA(name, family, type, text)
#include "export_table.inc"
#undef NUMERICS_FUNCTION
#undef NUMERICS_DATA
    return t;
  }();
  return table;
}

}  // namespace

std::unique_ptr<Kind> KindForSignature(const std::string &signature) {
  for (const TableEntry &e : Table())
    if (signature == e.signature) return e.make();
  return nullptr;
}

std::vector<std::string> KindSignatures() {
  std::vector<std::string> out;
  for (const TableEntry &e : Table())
    if (std::find(out.begin(), out.end(), e.signature) == out.end()) out.push_back(e.signature);
  return out;
}

namespace {
std::unique_ptr<Kind> Remainder() {
  auto k = Fn<void, GDouble, GDouble, GOut<int>, GOut<double>>();
  k->condition_codes = true;  // C0, C3, C1: the quotient's low bits; C2 clear
  return k;
}
}  // namespace

const std::vector<RuntimeService> &RuntimeServices() {
  static const std::vector<RuntimeService> services = {
      {"__fprem_", "void(double, double, int*, double*)", &Remainder},
      {"__ModF", "void(double*, double*)", [] { return Fn<void, GInOut<GDouble>, GOut<double>>(); }},
      {"__ZBuf2LD", "void(const char*, ExtendedReal*)", [] { return Fn<void, GText<char>, GOut<ExtendedReal>>(); }},
  };
  return services;
}

}  // namespace equivalence
