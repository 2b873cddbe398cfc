// No silent NaN or infinity: every export of a real, float, integer-order or one-complex signature on the
// grid of special non-NaN arguments, both builds, both paths, with the library's handler (which declines).
// A call that returns a NaN, or an infinity from finite arguments, must have said so: a report line or
// errno. The exceptions are the listed answers of their steps, each with its reason; any other such call
// fails, so a step that starts to produce a NaN or an overflow unseen is caught here.
// The complex arithmetic of two complex operands (IF@C8Mul ... IF@C32PowI) is not searched: its steps
// take what the double or float arithmetic gives for infinities, overflow and a zero divisor, by design.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

#include "numerics_test.h"

namespace numerics_test {
namespace {

const double kGrid[] = {0.0,  -0.0,  5e-324, -5e-324, 0x1p-1022, -0x1p-1022, 0.5,     -0.5,     1.0,      -1.0,      2.0,
                        -2.0, M_PI, -M_PI,  1e10,    -1e10,     1e300,      -1e300,  DBL_MAX,  -DBL_MAX, INFINITY, -INFINITY};
const int kIntegers[] = {0, 1, -1, 2, -2, 3, 10, 1024, -1024, INT_MAX, INT_MIN};
// Orders of jn and yn: jn's backward recurrence costs steps in proportion to the order.
const int kOrders[] = {0, 1, -1, 2, -2, 3, 10, 1024, -1024, 100000, -100001};

// One silent call: the export, its arguments (doubles; an integer argument as a double) and its result.
struct Silent {
  std::string name;
  std::vector<double> args;
  bool x87;
  bool nan;  // a NaN (else an infinity from finite arguments)
};

bool In(const std::string &name, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (name == n) return true;
  return false;
}

// The intended silent answers, with their reasons; nullptr when the call is not one of them.
const char *Intended(const Silent &s) {
  const std::string &n = s.name;
  const std::vector<double> &a = s.args;
  // IEEE answers: the sine, cosine and tangent of an infinity are NaNs; the x87 kernels report nothing
  // (the software path reports a total loss of significance).
  if (s.x87 && s.nan && std::isinf(a[0]) &&
      In(n, {"sin", "cos", "tan", "IF@DSIN", "IF@DCOS", "IF@DTAN", "IF@SIN", "IF@COS", "IF@TAN"}))
    return "sine, cosine or tangent of an infinity on the x87";
  // C allows fmod(x, 0) to be a NaN; fmod of an infinity is a NaN (IEEE remainder).
  if (s.nan && In(n, {"fmod", "IF@DFMOD", "IF@FMOD"}) && (a[1] == 0 || std::isinf(a[0])))
    return "fmod(x, 0) or fmod(inf, y)";
  // The squaring loop has no range checks: it overflows to an infinity by design (IF@PowXI always,
  // IF@DPOWI, IF@PowRI and IF@POWI without an x87); -0 is not a zero base there, so (-0)^-n is infinite.
  if (!s.nan && (n == "IF@PowXI" || (!s.x87 && In(n, {"IF@DPOWI", "IF@PowRI", "IF@POWI"}))))
    return "the squaring loop overflows";
  // IF@POWI narrows the double power to float: a power finite in double may be infinite as a float.
  if (!s.nan && s.x87 && n == "IF@POWI") return "a double power beyond the float range, narrowed";
  // __sqrtd screens nothing: the 80-bit root of a negative value is the indefinite NaN.
  if (s.nan && n == "__sqrtd" && std::signbit(a[0])) return "__sqrtd of a negative value";
  // The complex functions take what the double arithmetic gives: the modulus of the largest values
  // overflows without a report; the root's y / (2w) is infinity over infinity for an infinite y; the
  // exponential's, sine's and cosine's x87 cosine and sine of an infinite part are NaNs.
  if (!s.nan && n == "IF@CDABS") return "the complex modulus beyond the double range";
  if (n == "IF@CDSQRT" && std::isinf(a[1])) return "the complex root of an infinite imaginary part";
  if (s.x87 && s.nan && n == "IF@CDEXP" && std::isinf(a[1])) return "x87 cosine and sine of an infinity";
  if (s.x87 && s.nan && In(n, {"IF@CDSIN", "IF@CDCOS"}) && std::isinf(a[0])) return "x87 cosine and sine of an infinity";
  return nullptr;
}

class SilentResults : public PathTest {
 protected:
  // Runs one call with the library's handler; records it when it returned a NaN, or an infinity from
  // finite arguments, without a report line or errno.
  void Try(const std::string &name, std::vector<double> args, const std::function<std::vector<double>()> &call) {
    std::vector<double> parts;
    const Outcome o = Observe([&] { parts = call(); });
    ++calls_;
    if (o.error != 0 || !o.message.empty()) return;
    bool nan = false, inf = false, finite = true;
    for (double p : parts) nan |= std::isnan(p), inf |= std::isinf(p);
    for (double v : args) finite &= std::isfinite(v);
    if (!nan && !(inf && finite)) return;
    const Silent s{name, std::move(args), path() == Path::X87, nan};
    if (Intended(s)) {
      ++intended_;
      return;
    }
    std::string text = name + "(";
    for (size_t i = 0; i < s.args.size(); ++i) text += (i ? ", " : "") + Hex(Bits(s.args[i]));
    text += ") =";
    for (double p : parts) text += " " + Hex(Bits(p));
    ADD_FAILURE() << text << ": a silent " << (nan ? "NaN" : "infinity");
  }
  long calls_ = 0, intended_ = 0;
};

TEST_P(SilentResults, OnTheGridOfSpecialArguments) {
  for (const ExportInfo &info : AllExports()) {
    if (info.data) continue;
    const std::string name = info.name, sig = info.signature, family = info.family;
    // The x87 kernels serve the x87 path of the functions above; the reporters report by design.
    if (family == "x87kernel" || family == "ext80" || name == "__log87_err") continue;
    if (sig == "double(double)") {
      auto f = lib().Fn<double(double)>(name);
      for (double x : kGrid) Try(name, {x}, [&] { return std::vector<double>{f(x)}; });
    } else if (sig == "float(float)") {
      auto f = lib().Fn<float(float)>(name);
      for (double g : kGrid) {
        const float x = static_cast<float>(g);
        Try(name, {x}, [&] { return std::vector<double>{f(x)}; });
      }
    } else if (sig == "double(double, double)") {
      auto f = lib().Fn<double(double, double)>(name);
      for (double x : kGrid)
        for (double y : kGrid) Try(name, {x, y}, [&] { return std::vector<double>{f(x, y)}; });
    } else if (sig == "float(float, float)") {
      auto f = lib().Fn<float(float, float)>(name);
      for (double gx : kGrid)
        for (double gy : kGrid) {
          const float x = static_cast<float>(gx), y = static_cast<float>(gy);
          Try(name, {x, y}, [&] { return std::vector<double>{f(x, y)}; });
        }
    } else if (sig == "double(double, int)") {
      auto f = lib().Fn<double(double, int)>(name);
      for (double x : kGrid)
        for (int n : kIntegers) Try(name, {x, static_cast<double>(n)}, [&] { return std::vector<double>{f(x, n)}; });
    } else if (sig == "float(float, int)") {
      auto f = lib().Fn<float(float, int)>(name);
      for (double g : kGrid)
        for (int n : kIntegers) {
          const float x = static_cast<float>(g);
          Try(name, {x, static_cast<double>(n)}, [&] { return std::vector<double>{f(x, n)}; });
        }
    } else if (sig == "double(int, double)") {
      auto f = lib().Fn<double(int, double)>(name);
      for (int n : kOrders)
        for (double x : kGrid) Try(name, {static_cast<double>(n), x}, [&] { return std::vector<double>{f(n, x)}; });
    } else if (sig == "double(ComplexDouble)") {
      auto f = lib().Fn<double(ComplexDouble)>(name);
      for (double x : kGrid)
        for (double y : kGrid) Try(name, {x, y}, [&] { return std::vector<double>{f(ComplexDouble{x, y})}; });
    } else if (sig == "ComplexDouble*(ComplexDouble*, ComplexDouble)") {
      auto f = lib().Fn<ComplexDouble *(ComplexDouble *, ComplexDouble)>(name);
      for (double x : kGrid)
        for (double y : kGrid)
          Try(name, {x, y}, [&] {
            ComplexDouble r{0, 0};
            f(&r, ComplexDouble{x, y});
            return std::vector<double>{r.re, r.im};
          });
    }
  }
  EXPECT_GT(calls_, 10000);
  EXPECT_GT(intended_, 100);  // the listed answers do occur: the search reaches them
}

NUMERICS_INSTANTIATE_PATHS(SilentResults);

}  // namespace
}  // namespace numerics_test
