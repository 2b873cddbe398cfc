// The accuracy report: for every real function of the library, on each of its paths, the error in units
// in the last place against the correctly rounded value from MPFR (200 bits), over the argument ranges
// that matter (uniform and logarithmic draws) and a list of hard points (near zeros, near overflow,
// denormals, huge arguments).
//
//   accuracy [--samples N] [--only NAME] [--markdown FILE]
//
// Prints one table row per function, path and argument range: samples, maximum and mean error in ulps,
// the argument of the maximum, and the count of results whose class is wrong (a NaN, an infinity or a
// zero where the correctly rounded value is not, or the reverse). With --markdown it writes the same
// table and notes to FILE and one SVG plot per function and path (the error over the first range: against
// the argument, or as a map over both arguments of a two-argument function) into the folder "accuracy"
// beside FILE. The draws are seeded, so the report is reproducible. Functions
// missing from the library are skipped.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "numerics_client.h"
#include "plot.h"
#include "sampling.h"
#include "ulp_error.h"

namespace {

using numerics_client::Build;
using numerics_client::LoadedLibrary;

using accuracy::Range;
using accuracy::Sample;
using accuracy::Draw;
using accuracy::UlpError;
using accuracy::kPrecision;

using Mpfr1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Mpfr2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrN = int (*)(mpfr_ptr, long, mpfr_srcptr, mpfr_rnd_t);

// OrderAndDouble: double(int n, double x), the order from the range (hard points {x, n}).
enum class Kind { Double, Float, TwoDoubles, OrderAndDouble };

// One entry of the measurement table. Exactly one of reference1, reference2 and reference_n is
// set, to match the kind: Double and Float use reference1, TwoDoubles uses reference2,
// OrderAndDouble uses reference_n. Runner::Add tries reference_n, then reference2, and otherwise
// calls reference1 without a test, so an entry with none of them set would call through a null
// pointer.
struct Subject {
  // Besides finding the function in the library, this string seeds the argument draws, selects the
  // entry for --only and for its note, and forms the plot's file name. Renaming an entry therefore
  // changes its samples too.
  const char *name;  // export name
  Kind kind;
  bool two_paths;    // x87 and software; otherwise one path (kernels, bit-field and exact functions)
  Mpfr1 reference1;
  Mpfr2 reference2;
  std::vector<Range> ranges;           // the first is plotted; two-argument functions draw both from it,
                                       // jn and yn start with a range over both the order and x
  std::vector<std::vector<double>> hard;  // hard points: {x} or {x, y}
  // main dereferences this pointer to see whether there is text to print, so it may be empty but
  // must not be null.
  const char *note = "";                  // what the figures show, for the report
  // Has a default because the table rows end at the hard points; Subjects fills it in by name
  // afterwards.
  MpfrN reference_n = nullptr;            // OrderAndDouble
};

// The running tally of one table row: one range, or the hard points, of one function on one path.
// Runner::Start sets the identity, Runner::Add accumulates, and Row turns it into text.
struct Stats {
  // Borrowed from the vector that Subjects returned. That vector must outlive every Stats and must
  // not reallocate; main also compares these pointers to tell where a new function begins.
  const Subject *subject;
  // "x87", "soft", or "-" for a function with one path. It is compared as text and points at a
  // string literal, so nothing owns it.
  const char *path;
  std::string range;  // "[lo, hi]", "log [lo, hi]" or "hard points"
  int count = 0, wrong_class = 0;
  // The mean is sum_error / count, worked out when the row is printed. Samples of the wrong class
  // are included in both.
  double max_error = 0, sum_error = 0;
  // Stay 0, 0 until some error exceeds zero, so a range without any error shows 0 as its argument
  // even if 0 was not among the samples.
  double max_x = 0, max_y = 0;
  // Filled for a function's first range and left empty for its other ranges and the hard points;
  // main takes an empty vector to mean that there is no plot to write.
  std::vector<Sample> plotted;
};

// mpfr_floor and mpfr_ceil take no rounding mode, so these two wrappers accept one and ignore it
// to fit the Mpfr1 signature. The integral part of a double fits in the 200-bit result, so the
// reference is exact.
int Floor(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_floor(r, x); }
int Ceil(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_ceil(r, x); }

// The edges of the double format: the largest finite value, infinity, 2^-1022 and 2^-1074.
const double kMax = 1.7976931348623157e308, kInf = HUGE_VAL;
const double kMinNormal = 2.2250738585072014e-308, kMinDenormal = 4.9406564584124654e-324;

// Builds the table in the order in which the report prints it, then attaches the notes and the
// references for jn and yn by name. A range is written as its two bounds, logarithmic,
// either_sign, weight and, for jn and yn, the order and the optional highest order. For example,
// {0.0, 30.0, false, true, 2, 1, 30} draws x uniformly with either sign, has weight 2 and takes
// orders 1 to 30.
std::vector<Subject> Subjects() {
  // The neighbours of 1.0 have logarithms of about 2.2e-16 and -1.1e-16, where a small absolute
  // error is already many ulps. 4.9e-310 and 2.1e-314 lie on either side of 2^-1042 (about
  // 2.12e-314), below which the upper 32 bits of a positive double are zero.
  const std::vector<std::vector<double>> log_hard = {
      {1.0}, {std::nextafter(1.0, 2.0)}, {std::nextafter(1.0, 0.0)}, {2.0}, {0.5}, {10.0}, {1000.0},
      {kMinDenormal}, {4.9e-310}, {2.1e-314}, {kMinNormal}, {kMax}, {std::sqrt(0.5)}, {1e300}};
  // The points crowd around the limits of the result: it reaches the largest double near 709.7827
  // and drops below 2^-1022 near -708.396, so -708.39 still has a normal result while -709.0 has a
  // denormal one.
  const std::vector<std::vector<double>> exp_hard = {
      {0.0}, {4.445e-16}, {-4.445e-16}, {1e-10}, {0.5}, {1.0}, {-1.0}, {709.78}, {709.782712893384},
      {-708.0}, {-708.39}, {-709.0}, {-709.78}, {-745.0}, {0.0433}, {-0.0433}, {100.0}};
  // The doubles nearest to pi/4, pi/2, pi, 3pi/2 and 2pi are not exact multiples, so the true
  // results there are tiny or huge but neither zero nor infinite; the sine of the double nearest
  // pi is about 1.2e-16. They expose the error of the argument reduction, as the large powers of
  // ten do from the other end.
  const std::vector<std::vector<double>> trig_hard = {
      {1e-300}, {0.7853981633974483}, {1.5707963267948966}, {3.141592653589793}, {4.71238898038469},
      {6.283185307179586}, {1e10}, {1e22}, {1e300}, {-1e22}};
  std::vector<Subject> s = {
      {"sqrt", Kind::Double, true, mpfr_sqrt, nullptr,
       {{0.0, 4.0, false, false, 1}, {1e-307, 1e307, true, false, 2}, {kMinDenormal, kMinNormal, true, false, 1}},
       {{0.0}, {1.0}, {2.0}, {4.0}, {kMinDenormal}, {2.1e-314}, {kMinNormal}, {kMax}, {0.25}}},
      {"IF@SQRT", Kind::Float, true, mpfr_sqrt, nullptr, {{1e-37, 1e38, true, false, 1}}, {{2.0f}, {0.5f}}},
      {"hypot", Kind::TwoDoubles, true, nullptr, mpfr_hypot,
       {{1e-300, 1e300, true, true, 2}, {0.0, 10.0, false, true, 1}},
       {{3.0, 4.0}, {1e200, 1e200}, {1e-200, 1e-200}, {kMax, kMax}, {kMinDenormal, 0.0}, {1e308, 1.0}}},
      {"exp", Kind::Double, true, mpfr_exp, nullptr,
       {{-708.0, 709.78, false, false, 2}, {-1.0, 1.0, false, false, 1}, {1e-15, 1.0, true, true, 1},
        {-709.78, -708.0, false, false, 1}},
       exp_hard},
      {"IF@EXP", Kind::Float, true, mpfr_exp, nullptr, {{-87.0, 88.0, false, false, 1}}, {{1.0f}, {-1.0f}}},
      {"log", Kind::Double, true, mpfr_log, nullptr, {{1e-307, 1e308, true, false, 2}, {0.5, 2.0, false, false, 1}},
       log_hard},
      {"IF@LOG", Kind::Float, true, mpfr_log, nullptr, {{1e-37, 1e38, true, false, 1}}, {{2.0f}, {0.5f}}},
      {"log10", Kind::Double, true, mpfr_log10, nullptr,
       {{1e-307, 1e308, true, false, 2}, {0.5, 2.0, false, false, 1}}, log_hard},
      {"IF@LOG10", Kind::Float, true, mpfr_log10, nullptr, {{1e-37, 1e38, true, false, 1}}, {{1000.0f}}},
      {"log2", Kind::Double, true, mpfr_log2, nullptr,
       {{1e-307, 1e308, true, false, 2}, {0.5, 2.0, false, false, 1}}, log_hard},
      {"floor", Kind::Double, false, Floor, nullptr, {{-1e6, 1e6, false, false, 1}, {1e-300, 1e300, true, true, 1}},
       {{-0.5}, {0.5}, {-3.0}, {4503599627370495.5}}},
      {"ceil", Kind::Double, false, Ceil, nullptr, {{-1e6, 1e6, false, false, 1}, {1e-300, 1e300, true, true, 1}},
       {{-0.5}, {0.5}, {-3.0}}},
      {"fmod", Kind::TwoDoubles, false, nullptr, mpfr_fmod, {{1e-300, 1e300, true, true, 1}},
       {{7.0, 3.0}, {-7.0, 3.0}, {1e300, 7.0}, {kMax, kMinDenormal}}},
      {"sin", Kind::Double, true, mpfr_sin, nullptr,
       {{-6.3, 6.3, false, false, 2}, {0.0, 0.7853981633974483, false, false, 1}, {1e-10, 2.1e9, true, true, 1}},
       trig_hard},
      {"cos", Kind::Double, true, mpfr_cos, nullptr,
       {{-6.3, 6.3, false, false, 2}, {0.0, 0.7853981633974483, false, false, 1}, {1e-10, 2.1e9, true, true, 1}},
       trig_hard},
      {"tan", Kind::Double, true, mpfr_tan, nullptr,
       {{-6.3, 6.3, false, false, 2}, {0.0, 0.7853981633974483, false, false, 1}, {1e-10, 2.1e9, true, true, 1}},
       trig_hard},
      {"IF@SIN", Kind::Float, true, mpfr_sin, nullptr, {{-6.3f, 6.3f, false, false, 1}}, {{1.0f}, {3.0f}}},
      {"atan", Kind::Double, true, mpfr_atan, nullptr, {{-4.0, 4.0, false, false, 2}, {1e-300, 1e300, true, true, 1}},
       {{0.0}, {1.0}, {-1.0}, {0.2679491924311227}, {0.5}, {2.0}, {1e-300}, {1e300}, {kInf}, {kMinDenormal}}},
      {"asin", Kind::Double, true, mpfr_asin, nullptr, {{-1.0, 1.0, false, false, 2}, {1e-300, 1.0, true, true, 1}},
       {{1.0}, {-1.0}, {0.5}, {0.7071067811865476}, {0.9999999999}, {1e-9}}},
      {"acos", Kind::Double, true, mpfr_acos, nullptr, {{-1.0, 1.0, false, false, 2}, {1e-300, 1.0, true, true, 1}},
       {{1.0}, {-1.0}, {0.5}, {0.7071067811865476}, {0.9999999999}, {1e-9}}},
      {"atan2", Kind::TwoDoubles, true, nullptr, mpfr_atan2, {{-4.0, 4.0, false, false, 2}, {1e-300, 1e300, true, true, 1}},
       {{1.0, -1.0}, {-1.0, -1.0}, {1e300, 1e-300}, {-1e-300, -1e300}, {1e-300, 1e300}, {-3.0, 4.0}}},
      {"pow", Kind::TwoDoubles, true, nullptr, mpfr_pow, {{0.01, 100.0, true, false, 2}, {0.5, 2.0, false, false, 1}},
       {{2.0, 0.5}, {10.0, 0.3}, {2.0, 10.0}, {3.0, -3.0}, {-2.0, 3.0}, {1.0000000000009095, 1099511627776.0},
        {1.0000001, 1e9}, {2.0, -1023.5}, {10.0, 308.0}}},
      {"cosh", Kind::Double, true, mpfr_cosh, nullptr, {{-20.0, 20.0, false, false, 2}, {1e-10, 709.78, true, true, 1}},
       {{1e-9}, {1e-5}, {1.0}, {709.0}, {709.782712893384}, {710.0}}},
      {"sinh", Kind::Double, true, mpfr_sinh, nullptr, {{-20.0, 20.0, false, false, 2}, {1e-10, 709.78, true, true, 1}},
       {{1e-9}, {1e-5}, {1.0}, {709.0}, {710.0}}},
      {"tanh", Kind::Double, true, mpfr_tanh, nullptr, {{-5.0, 5.0, false, false, 2}, {1e-10, 100.0, true, true, 1}},
       {{1e-9}, {0.5}, {20.0}, {64.0}, {1e308}}},
      {"acosh", Kind::Double, true, mpfr_acosh, nullptr, {{1.0, 10.0, false, false, 2}, {1.0, 1e300, true, false, 1}},
       {{1.0}, {1.0000000000000002}, {2.0}, {1e10}, {1e200}}},
      {"asinh", Kind::Double, true, mpfr_asinh, nullptr, {{-10.0, 10.0, false, false, 2}, {1e-10, 1e150, true, true, 1}},
       {{0.0}, {1e-9}, {1.0}, {-1e8}, {1e200}}},
      {"atanh", Kind::Double, true, mpfr_atanh, nullptr, {{-1.0, 1.0, false, false, 2}, {1e-10, 1.0, true, true, 1}},
       {{0.0}, {1e-9}, {0.5}, {0.9999999999999999}}},
      {"__sin87", Kind::Double, false, mpfr_sin, nullptr,
       {{-10.0, 10.0, false, false, 2}, {1e-10, 1e22, true, true, 1}}, trig_hard},
      {"__cos87", Kind::Double, false, mpfr_cos, nullptr,
       {{-10.0, 10.0, false, false, 2}, {1e-10, 1e22, true, true, 1}}, trig_hard},
      {"__tan87", Kind::Double, false, mpfr_tan, nullptr,
       {{-10.0, 10.0, false, false, 2}, {1e-10, 1e22, true, true, 1}}, trig_hard},
      {"__atan87", Kind::Double, false, mpfr_atan, nullptr, {{1e-300, 1e300, true, true, 1}, {-4.0, 4.0, false, false, 1}},
       {{1.0}, {-1.0}, {kInf}, {1e-300}, {0.5}}},
      {"__exp87", Kind::Double, false, mpfr_exp, nullptr, {{-745.0, 709.78, false, false, 1}}, exp_hard},
      {"__log87", Kind::Double, false, mpfr_log, nullptr, {{1e-307, 1e308, true, false, 1}}, log_hard},
      {"__sqrt87", Kind::Double, false, mpfr_sqrt, nullptr, {{1e-307, 1e307, true, false, 1}}, {{2.0}, {kMinDenormal}}},
      // Bessel functions: the range below 8 (plotted), stretches between zeros below 8 (near a zero the
      // error in ulps of the small result grows without bound), the upper range and huge arguments.
      {"j0", Kind::Double, true, mpfr_j0, nullptr,
       {{0.0, 8.0, false, true, 2}, {0.0, 2.0, false, false, 1}, {3.0, 5.0, false, false, 1},
        {6.0, 8.0, false, false, 1}, {8.0, 30.0, false, true, 1}, {30.0, 1000.0, false, false, 1},
        {8.0, 1e15, true, true, 1}},
       {{0.0}, {1e-300}, {1.0}, {2.404825557695773}, {std::nextafter(8.0, 0.0)}, {8.0}, {1e9}, {3e9}}},
      {"j1", Kind::Double, true, mpfr_j1, nullptr,
       {{0.0, 8.0, false, true, 2}, {1e-300, 3.3, true, false, 1}, {4.4, 6.4, false, false, 1},
        {8.0, 30.0, false, true, 1}, {30.0, 1000.0, false, false, 1}, {8.0, 1e15, true, true, 1}},
       {{0.0}, {1e-300}, {1.0}, {3.8317059702075125}, {std::nextafter(8.0, 0.0)}, {8.0}, {1e9}, {3e9}}},
      {"y0", Kind::Double, true, mpfr_y0, nullptr,
       {{1e-3, 8.0, false, false, 2}, {1e-300, 0.7, true, false, 1}, {1.5, 3.4, false, false, 1},
        {4.6, 6.5, false, false, 1}, {8.0, 30.0, false, false, 1}, {30.0, 1000.0, false, false, 1},
        {8.0, 1e15, true, false, 1}},
       {{1e-300}, {0.8935769662791675}, {1.0}, {std::nextafter(8.0, 0.0)}, {8.0}, {1e9}, {3e9}, {2.1e-314}}},
      {"y1", Kind::Double, true, mpfr_y1, nullptr,
       {{1e-3, 8.0, false, false, 2}, {1e-300, 1.8, true, false, 1}, {2.8, 4.8, false, false, 1},
        {6.0, 8.0, false, false, 1}, {8.0, 30.0, false, false, 1}, {30.0, 1000.0, false, false, 1},
        {8.0, 1e15, true, false, 1}},
       {{1e-300}, {2.197141326031017}, {1.0}, {std::nextafter(8.0, 0.0)}, {8.0}, {1e9}, {3e9}, {1e-308}}},
      {"jn", Kind::OrderAndDouble, true, nullptr, nullptr,
       {{0.0, 30.0, false, true, 2, 1, 30}, {0.0, 8.0, false, true, 1, 2},     {0.0, 2.0, false, false, 1, 2},   {1e-300, 1e-5, true, false, 1, 2},
        {8.0, 100.0, false, false, 1, 2},  {0.0, 10.0, false, false, 1, 3}, {0.0, 30.0, false, true, 1, 10},
        {0.0, 20.0, false, false, 1, 20},  {20.0, 100.0, false, false, 1, 20}, {1e-20, 1e-5, true, false, 1, 20},
        {0.0, 100.0, false, false, 1, 100}, {100.0, 1000.0, false, false, 1, 100}},
       {{5.0, 3}, {3.0, 10}, {30.0, 20}, {3.0, 20}, {1e-100, 2}, {1e-30, 10}, {0.5, 1}, {2.0, 2}, {1e-5, 1000}}},
      {"yn", Kind::OrderAndDouble, true, nullptr, nullptr,
       {{1e-3, 30.0, false, false, 2, 1, 30}, {1e-3, 8.0, false, false, 1, 2}, {8.0, 100.0, false, false, 1, 2}, {1e-3, 10.0, false, false, 1, 3},
        {0.1, 30.0, false, false, 1, 10}, {1.0, 50.0, false, false, 1, 20}, {10.0, 200.0, false, false, 1, 100}},
       {{1.0, 2}, {3.0, 10}, {10.0, 3}, {30.0, 20}, {1e-310, 3}, {1.0, 200}}},
  };
  // Kept apart from the table and joined to it by the exact export name. An entry without a note
  // here is simply left out of the Notes section, and a note whose name matches no entry is never
  // printed. The figures in the texts are fixed and not computed by this program, so they need
  // checking again after a change to the ranges, the seeds or the library's algorithms.
  const struct {
    const char *name, *note;
  } notes[] = {
      {"sqrt", "the software path returns an argument whose upper 32 bits are zero (positive values below "
               "2^-1042) unchanged, a deliberate convention of the library: the large errors on the denormal "
               "range and the hard points 4.9e-324 and 2.1e-314 come from it. Elsewhere both paths are "
               "correctly rounded."},
      {"hypot", "the squares are added directly; only when the sum overflows from finite arguments, or falls "
                "below 2^-1022 while an argument is not zero, the scaled form of the double-complex modulus "
                "is used. Within 1.9 ulps on both ranges."},
      {"exp", "the software path rounds y = x*log2(e) to double before splitting it, so its error grows with "
              "|x| (a relative error of 2^-53 in y is |y|*ln 2 units of the result: up to about 700 ulps at "
              "the limits, 431 the largest measured, near -679); near zero it is within 5 ulps. At "
              "709.782712893384 the software result passes the largest double (+infinity with ERANGE from "
              "ldexp) while the x87 path is finite. ldexp has no denormal results, so below about -708.4 the "
              "software path gives +0.0 (the wrong-class counts of [-709.78, -708]). Both paths return +0.0 "
              "for -745, whose result is the smallest denormal (the x87 wrong-class hard point)."},
      {"log", "arguments whose upper 32 bits are zero (below 2^-1042) count as zero: -HUGE_VAL with the "
              "singularity report, on both paths (the wrong-class hard points). The software path is within "
              "1.9 ulps."},
      {"log10", "log(x) * log10(e) in double: two roundings, so up to 1.6 ulps on the x87 path and 3.1 in "
                "software; same zero convention as log."},
      {"log2", "log(x) * log2(e) in double: two roundings, so up to 1.3 ulps on the x87 path and 2.7 in "
               "software; same zero convention as log."},
      {"floor", "exact: every result is the correctly rounded (exact) value."},
      {"ceil", "exact, as floor."},
      {"fmod", "exact: the remainder is representable and is computed without rounding."},
      {"sin", "the error is counted in ulps of the result, so near the zeros of the sine (the multiples of pi) "
              "it is large wherever the reduction leaves an absolute error. Software: reduction by the double "
              "pi/4 (slightly below pi/4): within about one ulp on [0, pi/4], up to 2e7 ulps near pi on "
              "[-6.3, 6.3], 2e11 ulps on the logarithmic range towards 2^31; at the double multiples of pi "
              "the result is 0 (wrong class: the sine of the double pi is about 1.2e-16), and |x| >= 2^31 "
              "is a total loss (0.0, wrong class). Negative arguments in odd octants evaluate the series beyond "
              "pi/4 (the ramps of a few hundred ulps that start at -pi/2 and -3pi/2 in the plot). x87: the kernel reduces by the 64-bit pi/4: up to 15 ulps "
              "near pi, up to 8e7 ulps towards 2^31, and no correct digit at 1e22 and beyond (the hard "
              "points)."},
      {"cos", "as sin, near the zeros of the cosine (odd multiples of pi/2): up to 22 ulps on the x87 path and "
              "1.6e8 in software on [-6.3, 6.3]."},
      {"tan", "as sin, with the largest errors near the zeros (x87: 59 ulps near pi) and near the poles, where "
              "the result is large (software: 5.7e7 ulps near -pi/2). The software pole test returns "
              "+-HUGE_VAL (wrong class) at the double multiples of pi/2."},
      {"atan", "software: tiny arguments and zeros are returned unchanged; the fitted polynomial and the pi/6 "
               "step keep the error within 2.4 ulps. The x87 path is correctly rounded."},
      {"asin", "atan(x / sqrt(1 - x*x)): 1 - x*x loses digits near +-1 (up to 12 ulps)."},
      {"acos", "pi/2 - atan(x / sqrt(1 - x*x)): cancels near 1, so the error in ulps grows without bound there "
               "(1.2e3 ulps at 0.99994, 1.7e5 at 0.9999999999)."},
      {"atan2", "the quotient y/x is rounded before the arctangent (up to 1.3 ulps on the x87 path, 2.8 in "
                "software, on [-4, 4]); a quotient below 2^-1022 is replaced by +-2^-1022, so where y/x is "
                "smaller the result is far too large: the huge errors and the wrong-class results (a true "
                "result that underflows to zero) of the logarithmic range."},
      {"pow", "exp(y ln x): the error of y*ln(x) is amplified by |y ln x| (up to about 500 ulps on "
              "log [0.01, 100], where |y ln x| reaches 460); integral exponents by repeated squaring, whose "
              "error grows with the exponent (1.0000001^1e9: about 3e7 ulps)."},
      {"cosh", "(e + 1/e)/2 on the exponential: the software path inherits its error growing with |x| (405 "
               "ulps near 664). Reports an overflow above 709.78 although cosh is finite to 710.47 (the "
               "wrong-class results)."},
      {"sinh", "(e - 1/e)/2: loses digits to cancellation towards zero (908 ulps near 6.7e-4, 4e7 near "
               "1.6e-8 on the x87 path, 1.6e8 in software)."},
      {"tanh", "(1 - e)/(1 + e) with e = exp(-2x): cancels near zero (1.7e7 ulps near 2e-8 on the x87 path, "
               "6e7 in software)."},
      {"acosh", "ln(x + sqrt(x*x - 1)): x*x - 1 cancels near 1 (6.6e3 ulps near 1.000015, 2.5e7 at the double "
                "after 1); from 2^512 (about 1.3e154) on, where x*x would overflow, ln(x) + ln 2."},
      {"asinh", "ln(x + sqrt(x*x + 1)), -asinh(-x) for negative x: loses digits near zero, where it is the log "
                "of 1 + tiny (8e4 ulps near 1e-5, 8e9 near 1e-10); from 2^512 (about 1.3e154) on, where x*x "
                "would overflow, ln(x) + ln 2 (the hard point 1e200)."},
      {"atanh", "ln((1 + x)/(1 - x))/2: loses digits near zero (1.1e4 ulps near 5e-5, 8.5e9 near 1e-10)."},
      {"__sin87", "the kernels reduce by the 64-bit pi/4 (or FLDPI): accurate for moderate arguments (30 ulps "
                  "at most on [-10, 10], near the zeros), the reduction error grows with the argument and "
                  "leaves no correct digit from about 1e19 on."},
      {"__cos87", "as __sin87."},
      {"__tan87", "as __sin87 (710 ulps near the zero at 3pi on [-10, 10])."},
      {"j0", "the error is absolute rather than relative: near each zero the error in ulps of the small result "
             "grows without bound. Between the zeros it is up to 8 ulps on [0, 2], 48 on [3, 5] and 344 on "
             "[6, 8] (the rational approximation is good to about 3e-14 relative there); from 8 on the phase "
             "x - pi/4 is rounded before the sine and cosine see it, so the absolute error grows in "
             "proportion to x (a mean of thousands of ulps on [30, 1000]). The software path reports and "
             "returns a total loss (0.0, wrong class) from 2^31 on."},
      {"j1", "as j0."},
      {"y0", "as j0; below 8 the logarithmic term adds little. A positive argument whose upper 32 bits are zero "
             "is a singularity of the logarithm (the wrong-class hard point 2.1e-314)."},
      {"y1", "as j0."},
      {"jn", "order 1 is j1. The backward recurrence below the order starts from m = n + sqrt(40n): for small "
             "orders that is too low an index, and just below x = n the result has only about seven correct "
             "digits (orders 2 and 3: up to 3e9 ulps); higher orders fare better (order 20 on [0, 20]: 127 "
             "ulps, order 100 on [0, 100]: 97). The forward recurrence above the order carries the absolute "
             "error of j0 and j1, large in ulps near the zeros (order 10: 2.4e5 ulps near |x| = 25.5). The map "
             "over n = 1..30 shows both: the band of large errors along |x| = n for the small orders, and "
             "the spread above. Tiny arguments give the leading term (x/2)^n/n!, whose last rounding into "
             "the denormals may give 0 for the smallest one."},
      {"yn", "the forward recurrence carries the error of y0 and y1, relative where Yn is large (x below n), "
             "absolute near the zeros above it (up to 1.2e6 ulps for order 10, near 12.1)."},
  };
  // Iterates by reference because the entries of the returned vector themselves are completed
  // here.
  for (Subject &subject : s) {
    for (const auto &n : notes)
      if (std::strcmp(subject.name, n.name) == 0) subject.note = n.note;
    // jn and yn have neither reference1 nor reference2 in the table, so without these two
    // assignments Runner::Add would have no reference function to call for them.
    if (std::strcmp(subject.name, "jn") == 0) subject.reference_n = mpfr_jn;
    if (std::strcmp(subject.name, "yn") == 0) subject.reference_n = mpfr_yn;
  }
  return s;
}


// Picks the order for a jn or yn sample, both ends included: a range with order 1 and order_hi 30
// gives 1 to 30. When order_hi does not exceed order, the order is fixed and the generator is not
// advanced. The result is a double because the order travels as the sample's second argument; Add
// converts it back to int, which loses nothing.
double Order(std::mt19937_64 &gen, const Range &r) {
  if (r.order_hi <= r.order) return r.order;
  return std::uniform_int_distribution<int>(r.order, r.order_hi)(gen);
}

// Calls the library's functions and compares them with MPFR. Measure switches a flag shared by the
// whole process while it works, so two measurements must not run at the same time. The library
// object is borrowed and has to outlive the Runner.
class Runner {
 public:
  explicit Runner(const LoadedLibrary &lib) : lib_(lib) {}

  // Must be asked before Measure, since Add calls through the address without testing it.
  bool Has(const Subject &s) const { return lib_.Address(s.name) != nullptr; }

  // One Stats per range and one for the hard points.
  std::vector<Stats> Measure(const Subject &s, const char *path, int samples) {
    // Filled in table order, the ranges first and the hard points last, so the entry with the
    // plotted samples is the first one.
    std::vector<Stats> out;
    // A reference to the runtime's own byte, so the assignments below take effect in the library
    // at once. The symbol has to exist, because the pointer is dereferenced untested.
    unsigned char &real87 = *static_cast<unsigned char *>(lib_.RuntimeSymbol("__real87"));
    // Put back before returning, so that a measurement leaves the runtime's path setting as it
    // found it.
    const unsigned char saved = real87;
    // A function with the single path "-" runs with the flag at 1, as on the x87 path.
    real87 = std::strcmp(path, "soft") == 0 ? 0 : 1;
    // The path is not part of the seed, so both paths of a function see the same arguments and
    // their rows compare directly; a run with --only also repeats the figures of a full run. One
    // generator serves all ranges in turn, so inserting a range or changing the sample count
    // shifts the draws of the ranges after it. The hash and the distributions belong to the C++
    // library, so another one may give other samples.
    std::mt19937_64 gen(std::hash<std::string>()(s.name));
    // The weights are relative shares of the sample count, so their sum is needed before the first
    // range is drawn.
    int total_weight = 0;
    for (const Range &r : s.ranges) total_weight += r.weight;
    for (size_t k = 0; k < s.ranges.size(); ++k) {
      const Range &r = s.ranges[k];
      char label[96];
      char order[32] = "";
      // A span of orders is printed as such and a single order as one number. The first range of
      // jn gets the label "n=1..30 +-[0, 30]" and its second one "n=2 +-[0, 8]".
      if (r.order_hi > r.order) std::snprintf(order, sizeof order, "n=%d..%d ", r.order, r.order_hi);
      else if (s.kind == Kind::OrderAndDouble) std::snprintf(order, sizeof order, "n=%d ", r.order);
      std::snprintf(label, sizeof label, "%s%s%s[%g, %g]", order, r.logarithmic ? "log " : "",
                    r.either_sign ? "+-" : "", r.lo, r.hi);
      // Add receives this entry as out.back(), so it has to be appended before the first sample of
      // the range.
      out.push_back(Start(s, path, label));
      // With 20000 samples, the weights 1, 2 and 1 of sqrt give 5000, 10000 and 5000. The division
      // truncates, so the counts may add up to slightly less than requested; the lower bound of 1
      // keeps a range from going unmeasured when the count is very small or zero.
      const int n = std::max(1, samples * r.weight / total_weight);
      for (int i = 0; i < n; ++i) {
        // Drawn in a statement of its own before y, which fixes the order in which the two
        // arguments consume the generator.
        const double x = Draw(gen, r);
        // The meaning of y depends on the kind: a second argument from the same range, the order
        // of jn or yn, or an unused 0.
        const double y = s.kind == Kind::TwoDoubles ? Draw(gen, r) : s.kind == Kind::OrderAndDouble ? Order(gen, r) : 0.0;
        // Samples of the first range alone are kept for the plot, since the plot's axes are taken
        // from that range.
        Add(out.back(), s, x, y, k == 0);
      }
    }
    // Collected in a row of their own, so that these deliberately difficult arguments do not
    // distort the mean of the random draws.
    out.push_back(Start(s, path, "hard points"));
    // A point with one value gets y = 0. For jn and yn the order comes second, so {3.0, 10}
    // measures order 10 at x = 3.
    for (const auto &h : s.hard) Add(out.back(), s, h[0], h.size() > 1 ? h[1] : 0.0, false);
    real87 = saved;
    return out;
  }

 private:
  // Sets what identifies the row and leaves the tallies at their zero defaults. The subject's
  // address is stored, so the argument must be the caller's long-lived entry and not a temporary.
  static Stats Start(const Subject &s, const char *path, const std::string &range) {
    Stats st;
    st.subject = &s;
    st.path = path;
    st.range = range;
    return st;
  }

  // Measures one sample: calls the library function as its kind requires, computes the reference
  // from the same argument, and adds the error to the tally.
  void Add(Stats &st, const Subject &s, double x, double y, bool plot) {
    mpfr_t mx, my, exact;
    // The argument list is variadic and ends at a null pointer, which the cast gives the type that
    // MPFR reads. The matching mpfr_clears below needs the same terminator.
    mpfr_inits2(kPrecision, mx, my, exact, static_cast<mpfr_ptr>(nullptr));
    double got;
    bool single = false;
    if (s.kind == Kind::Float) {
      // The argument is narrowed first and the reference then uses the narrowed value. Drawing
      // 0.1, for instance, calls the function with about 0.10000000149; comparing with the
      // reference at 0.1 would charge the rounding of the input to the function.
      const float xf = static_cast<float>(x);
      x = xf;
      got = numerics_client::Function<float(float)>(lib_.Address(s.name), false)(xf);
      // Tells UlpError to count in units of the float format. Those of double would be 2^29 times
      // smaller for a normal result and inflate the error by that factor.
      single = true;
    } else if (s.kind == Kind::TwoDoubles) {
      got = numerics_client::Function<double(double, double)>(lib_.Address(s.name), false)(x, y);
    } else if (s.kind == Kind::OrderAndDouble) {
      // The library takes the order first, while the sample keeps x first and the order in y.
      got = numerics_client::Function<double(int, double)>(lib_.Address(s.name), false)(static_cast<int>(y), x);
    } else {
      got = numerics_client::Function<double(double)>(lib_.Address(s.name), false)(x);
    }
    // Both conversions are exact, because 200 bits hold any double; the rounding mode matters for
    // the reference result below and not here. For a function of one argument my is set to 0 and
    // not used.
    mpfr_set_d(mx, x, MPFR_RNDN);
    mpfr_set_d(my, y, MPFR_RNDN);
    // The reference is chosen by which pointer is set and not by the kind, so the pointers in the
    // table must agree with the kind used for the call above.
    if (s.reference_n)
      s.reference_n(exact, static_cast<long>(y), mx, MPFR_RNDN);
    else if (s.reference2)
      s.reference2(exact, mx, my, MPFR_RNDN);
    else
      s.reference1(exact, mx, MPFR_RNDN);
    bool wrong_class;
    // wrong_class has no value until UlpError sets it through its reference parameter, so it may
    // be read only after this call.
    const double error = UlpError(got, exact, single, wrong_class);
    // The three numbers own heap memory and are created anew for each sample; without this
    // release, memory would grow with the sample count.
    mpfr_clears(mx, my, exact, static_cast<mpfr_ptr>(nullptr));
    ++st.count;
    st.wrong_class += wrong_class;
    st.sum_error += error;
    // The comparison is strict, so among equal maxima the argument met first is the one reported.
    if (error > st.max_error) {
      st.max_error = error;
      st.max_x = x;
      st.max_y = y;
    }
    // The sample is stored whole, with its class flag, because the plots mark wrong results
    // separately from the size of the error.
    if (plot) st.plotted.push_back({x, y, error, wrong_class});
  }

  const LoadedLibrary &lib_;
};

// Formats the argument of the maximum in the order in which the function takes it, so the order
// precedes x for jn and yn. Seventeen significant digits identify a double uniquely, so the value
// can be copied back to repeat the call.
std::string Argument(const Stats &st) {
  char text[64];
  if (st.subject->kind == Kind::TwoDoubles)
    std::snprintf(text, sizeof text, "%.17g, %.17g", st.max_x, st.max_y);
  else if (st.subject->kind == Kind::OrderAndDouble)
    std::snprintf(text, sizeof text, "%d, %.17g", static_cast<int>(st.max_y), st.max_x);
  else
    std::snprintf(text, sizeof text, "%.17g", st.max_x);
  return text;
}

// Formats one tally as a table row without a line end. The Markdown form must keep the eight
// columns of the heading that main writes, and the plain form the column widths of the heading it
// prints. Text beyond the buffer is cut off by snprintf, not written past its end.
std::string Row(const Stats &st, bool markdown) {
  char text[256];
  // The test avoids 0/0 for a row without samples, such as an empty list of hard points.
  const double mean = st.count ? st.sum_error / st.count : 0;
  if (markdown)
    std::snprintf(text, sizeof text, "| `%s` | %s | %s | %d | %.3g | %.3g | %s | %d |", st.subject->name, st.path,
                  st.range.c_str(), st.count, st.max_error, mean, Argument(st).c_str(), st.wrong_class);
  else
    std::snprintf(text, sizeof text, "%-10s %-5s %-24s %6d %10.4g %9.3g  %-40s %d", st.subject->name, st.path,
                  st.range.c_str(), st.count, st.max_error, mean, Argument(st).c_str(), st.wrong_class);
  return text;
}

// File name of the plot of a function on a path ("-": the function's only path); '@' is kept out of file
// names.
std::string PlotName(const char *name, const char *path) {
  // Works on a copy, so the export name in the table stays intact. IF@SQRT on the software path
  // becomes IF_SQRT_soft.svg, and fmod with its single path becomes fmod.svg. The path has to be
  // in the name, or the second plot of a function would overwrite the first.
  std::string s = name;
  for (char &c : s)
    if (c == '@') c = '_';
  if (std::strcmp(path, "-") != 0) s += std::string("_") + path;
  return s + ".svg";
}

// Red for the software path and blue for everything else, including functions with the single path
// "-".
const char *PathColour(const char *path) { return std::strcmp(path, "soft") == 0 ? "#d62728" : "#1f77b4"; }

// Draws the samples kept in one tally. Two varying arguments need a map with the error as colour;
// one varying argument gives a line plot.
void WritePlot(const std::string &file, const Stats &st) {
  const Kind k = st.subject->kind;
  // Matches the samples in st.plotted, which Measure collects from range 0; any other range would
  // give the plot the wrong axes.
  const accuracy::Range &r = st.subject->ranges[0];
  // An order function gets a map only if its first range spans several orders. With a single order
  // the samples vary in x alone, and the line plot is used.
  if (k == Kind::TwoDoubles || (k == Kind::OrderAndDouble && r.order_hi > r.order))
    accuracy::WriteMapPlot(file, std::string(st.subject->name) + " (" + st.path + "): largest error in ulps per cell", r,
                           k == Kind::OrderAndDouble, st.plotted);
  else
    accuracy::WriteLinePlot(file, std::string(st.subject->name) + " (" + st.path + "): error in ulps (log scale)", r,
                            {{st.path, PathColour(st.path), '*', &st.plotted}});
}

}  // namespace

int main(int argc, char **argv) {
  int samples = 20000;
  std::string markdown, only;
  // An option given last without its value matches none of the first three branches and ends in
  // the usage message with exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--samples" && i + 1 < argc) {
      // atoi yields 0 for text that is not a number, and Measure then takes one sample per range.
      samples = std::atoi(argv[++i]);
    } else if (a == "--markdown" && i + 1 < argc) {
      markdown = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      // Compared with the whole export name, so the single-precision sine is "IF@SIN". A name that
      // matches nothing prints the heading alone and is not an error.
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--samples N] [--only NAME] [--markdown FILE]\n", argv[0]);
      return 2;
    }
  }
  LoadedLibrary lib(Build::Stk, NUMERICS_LIB_DIR);
  if (!lib.handle()) {
    std::fprintf(stderr, "%s\n", lib.error().c_str());
    return 1;
  }
  // Reports are accepted quietly: the substitute result is what is measured, without message lines.
  auto set_matherr = reinterpret_cast<void (*)(MathHandler)>(lib.Address("_set_matherr"));
  // The return value 1 marks a report as handled, and the record is left untouched, so the
  // library's own substitute is returned. This has to be installed before the first measurement,
  // since many hard points raise reports. The lambda must stay without captures to convert to a
  // plain function pointer.
  set_matherr([](MathExceptionRecord *) { return 1; });
  Runner runner(lib);
  // Every Stats in all points into this vector, so it has to stay alive and unchanged until the
  // report is written.
  const std::vector<Subject> subjects = Subjects();
  // Keeps the rows in the order measured, with all rows of a function adjacent; the Notes loop
  // below relies on that.
  std::vector<Stats> all;
  std::printf("%-10s %-5s %-24s %6s %10s %9s  %-40s %s\n", "function", "path", "range", "count", "max ulp",
              "mean ulp", "argument of the maximum", "wrong class");
  for (const Subject &s : subjects) {
    if (!only.empty() && only != s.name) continue;
    if (!runner.Has(s)) continue;
    // The same text selects the flag in Measure and names the path in the rows, plot titles and
    // file names, so a new spelling here has to be matched in the comparisons with "soft" and "-".
    for (const char *path : s.two_paths ? std::vector<const char *>{"x87", "soft"} : std::vector<const char *>{"-"}) {
      for (Stats &st : runner.Measure(s, path, samples)) {
        // Printed before the move below, which takes the range text and the plotted samples out of
        // st. Printing row by row also shows progress during a long run.
        std::printf("%s\n", Row(st, false).c_str());
        all.push_back(std::move(st));
      }
    }
  }
  if (markdown.empty()) return 0;

  // The folder is whatever precedes the last '/': docs/accuracy.md gives docs, with the plots in
  // docs/accuracy, and a bare file name gives the current folder.
  const size_t slash = markdown.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : markdown.substr(0, slash);
  const std::string plots = dir + "/accuracy";
  std::error_code made;
  // Creates missing parents as well, so the folder of the Markdown file exists by the time it is
  // opened below. A folder that is already there is not an error, and the error_code overload
  // reports failures without throwing.
  std::filesystem::create_directories(plots, made);
  if (made) {
    std::fprintf(stderr, "cannot create %s: %s\n", plots.c_str(), made.message().c_str());
    return 1;
  }
  FILE *f = std::fopen(markdown.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", markdown.c_str());
    return 1;
  }
  // The sample count is inserted into the command shown, so the report states how to reproduce
  // itself. The table heading comes last in this text because the rows must follow it directly.
  std::fprintf(f,
               "# Accuracy\n\n"
               "Regenerate (x86_64, needs libmpfr-dev):\n\n"
               "    cmake --preset x86_64 && cmake --build --preset x86_64 --target accuracy && "
               "build/x86_64/bin/accuracy --samples %d --markdown docs/accuracy.md\n\n"
               "Error of each function against the correctly rounded value from MPFR (200 bits), in units in\n"
               "the last place of the result's format (double, or float for the single-precision intrinsics), on\n"
               "each path: `x87` and `soft` are the two settings of the runtime's `__real87`, `-` a function with\n"
               "one path. Arguments: seeded uniform and logarithmic draws over the ranges that matter, plus hard\n"
               "points (near zeros, the overflow limits, denormals, huge arguments). *Wrong class* counts results\n"
               "that are a NaN, an infinity or a zero where the correctly rounded value is not, or the reverse.\n\n"
               "| function | path | arguments | count | max ulp | mean ulp | argument of the maximum | wrong class |\n"
               "|---|---|---|---|---|---|---|---|\n",
               samples);
  for (const Stats &st : all) std::fprintf(f, "%s\n", Row(st, true).c_str());
  std::fprintf(f, "\n## Notes\n\n");
  // Prints a note once per function, at the first of its adjacent rows. sin, for example, has two
  // paths with three ranges and the hard points each, so eight rows but one note.
  for (size_t i = 0; i < all.size(); ++i)
    if ((i == 0 || all[i].subject != all[i - 1].subject) && *all[i].subject->note)
      std::fprintf(f, "- `%s`: %s\n", all[i].subject->name, all[i].subject->note);
  std::fprintf(f,
               "\n## Error across the first range\n\n"
               "One plot per function and path, over the first range of its table. One-argument functions: the\n"
               "error in ulps on a logarithmic scale against the argument; every pixel column shows its largest\n"
               "error, so no maximum is hidden, and black marks along the top stand for results of the wrong\n"
               "class. Two-argument functions (and `jn`, `yn` over the order n and x): a map over both arguments,\n"
               "each cell coloured by the largest error among its samples.\n\n");
  // A second pass over the same rows, in the same order, so the plots appear in the order of the
  // table.
  for (const Stats &st : all) {
    if (st.plotted.empty()) continue;  // the first range of each path carries the plotted samples
    // Used for both the file written and the link to it, so the two cannot differ.
    const std::string name = PlotName(st.subject->name, st.path);
    WritePlot(plots + "/" + name, st);
    // The link is relative to the Markdown file, so its folder name must stay the same as the one
    // appended to dir above.
    std::fprintf(f, "![%s, %s](accuracy/%s)\n\n", st.subject->name, st.path, name.c_str());
  }
  std::fclose(f);
  // The exit code tells whether the report was produced. Large errors and wrong classes do not
  // change it, so this program measures and does not pass or fail the library.
  return 0;
}
