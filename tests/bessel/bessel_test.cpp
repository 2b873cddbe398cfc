// The Bessel functions of both kinds, in both builds and on both paths of the sine, cosine, square root
// and logarithm they are written on: exact values, symmetries, the two ranges and the boundary 8.0 bit
// for bit against their formulas, the recurrences of jn and yn, accuracy at known values, the reports.
#include <cerrno>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>

#include "numerics_test.h"

namespace numerics_test {
namespace {

constexpr uint64_t kInf = 0x7FF0000000000000, kNegInf = 0xFFF0000000000000, kQNaN = 0x7FF8000000000000;
constexpr uint64_t kPosZero = 0x0000000000000000, kNegZero = 0x8000000000000000;

// A call, its result bit for bit, errno after it and the message lines it wrote.
struct Case {
  const char *name;
  int n;
  uint64_t x, expected;
  int error = 0;
  const char *message = "";
};

class Bessel : public PathTest {
 protected:
  // j0, j1, y0, y1 ignore n; jn and yn take it first.
  double Call(const std::string &name, int n, double x) const {
    if (name == "jn" || name == "yn") return lib().Fn<double(int, double)>(name)(n, x);
    return lib().Fn<double(double)>(name)(x);
  }
  double Worker(const char *name, double x) const { return lib().Fn<double(double)>(name)(x); }
  template <size_t N>
  double Poly(double w, const double (&c)[N]) const {
    return lib().Fn<double(double, const double *, int)>("_EvalPoly")(w, c, static_cast<int>(N) - 1);
  }
  void Run(std::initializer_list<Case> cases) const {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.n) + ", " + Hex(c.x) + ")");
      double result = 0;
      const Outcome o = Observe([&] { result = Call(c.name, c.n, Double(c.x)); });
      EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.message, c.message);
    }
  }
};

// |got - want| in units of the last place of want.
double UlpError(double got, long double want) {
  const double w = static_cast<double>(want);
  const double ulp = std::nextafter(std::fabs(w), INFINITY) - std::fabs(w);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

TEST_P(Bessel, ExactValuesAtZero) {
  Run({
      {"j0", 0, kPosZero, 0x3FF0000000000000},  // the constant terms of N and D are equal
      {"j0", 0, kNegZero, 0x3FF0000000000000},
      {"j1", 0, kPosZero, kPosZero},
      {"j1", 0, kNegZero, kNegZero},
      {"jn", 0, kPosZero, 0x3FF0000000000000},
      {"jn", 1, kPosZero, kPosZero},
      {"jn", 7, kNegZero, kPosZero},
      {"jn", -2, kPosZero, kPosZero},
      {"jn", 3, 0x0000000000000001, kPosZero},  // upper half zero counts as zero
      // J(-n, x) = (-1)^n J(n, x) gives a zero result its sign too: -0.0 for a negative odd order.
      {"jn", -3, kPosZero, kNegZero},
      {"jn", -3, kNegZero, kNegZero},           // as -J(3, -0.0) = -(+0.0)
      {"jn", -1, 0x00000000FD58ADD7, kNegZero},  // 2.1e-314: counts as zero
      {"jn", -1, kPosZero, kNegZero},
      {"jn", INT_MIN + 1, kPosZero, kNegZero},
      {"jn", -2, kNegZero, kPosZero},
      {"jn", -4, 0x0000000000000001, kPosZero},
  });
}

// Below 8 the results use no worker of either path, so they are fixed bit patterns: the formulas'
// double operations in their order (computed apart from this code), for j0, j1 and jn's two
// recurrences, with the backward start index 2*((10 + 20) div 2) = 30 and 2*((20 + 28) div 2) = 48.
TEST_P(Bessel, BelowEightTheBitsOfTheFormulas) {
  Run({
      {"j0", 0, 0x3FF0000000000000, 0x3FE87C7FDBD7B8F0},  // 1.0: 0.7651976865579666
      {"j0", 0, 0xC004000000000000, 0xBFA8C5C2232CFF58},  // -2.5
      {"j0", 0, 0x401FFFFFFFFFFFFF, 0x3FC5F8A7557E6FFE},  // just below 8: still the quotient
      {"j1", 0, 0x3FF0000000000000, 0x3FDC29C9EE970C6D},  // 1.0: 0.44005058574493355
      {"j1", 0, 0xC01E000000000000, 0xBFC14FD20AA5277E},  // -7.5
      {"j1", 0, 0x3EE4F8B588E368F1, 0x3ED4F8B588E248B6},  // 1e-5
      {"jn", 3, 0x4014000000000000, 0x3FD759651702E36B},  // (3, 5.0) forward: 0.36483123061366624
      {"jn", 3, 0xC014000000000000, 0xBFD759651702E36B},  // (3, -5.0)
      {"jn", 10, 0x4008000000000000, 0x3EEB1CDB1ECC5258},  // (10, 3.0) backward: 1.2928351645715891e-05
      {"jn", 10, 0xC008000000000000, 0x3EEB1CDB1ECC5258},
      {"jn", 20, 0x4008000000000000, 0x3CD61D47FC4B5A12},  // (20, 3.0) backward from 48
  });
}

// The Part's tables as printed, highest power first: the library's own copies are bit patterns.
constexpr double kP0Num[] = {2239.9036697750967, 112525.1525566438, 1103544.4210405853, 3034316.360847527,
                             2180773.6478830515};
constexpr double kP0Den[] = {1.0,               2340.314010639454,  113662.75712613905,
                             1106820.941229571, 3036712.2303337213, 2180773.6478830515};
constexpr double kQ0Num[] = {-4.423758485693336, -162.63421062270592, -1259.8828601325538,
                             -2872.0316121456663, -1766.5456233802465};
constexpr double kQ0Den[] = {1.0,               356.5514005857633,  11085.805836751486,
                             82274.66098014466, 184845.10850351024, 113058.91989633582};
constexpr double kP1Num[] = {-1427.906628827098, -79574.56871350596, -828503.6373872377, -2366943.9140521428,
                             -1746957.6694409286};
constexpr double kP1Den[] = {1.0,                -1308.4529833390798, -78144.05008939111,
                             -824236.9906562819, -2363745.139022654,  -1746957.6694409286};
constexpr double kQ1Num[] = {0.03636346647603471, 3.799445379698067, 51.736532818365916, 174.42916890924258,
                             144.65282874995208};
constexpr double kQ1Den[] = {1.0, 85.22392064341341, 1119.1098527047486, 3734.340106016302, 3085.927013332317};
constexpr double kY0Num[] = {2729540.230123555,       -2772500136.4628096,    1086964713787.4908,
                             -204304088686356.3,      1.870200464346245e+16,  -7.517370258240605e+17,
                             9.673653714626243e+18,   -4.0421653126104924e+18};
constexpr double kY0Den[] = {1.0,                 864.566320235189,   500697.5743941306,
                             224004161.08570433,  80363630456.26529,  22900727639481.848,
                             4944131232937330.0,  7.262040469076795e+17, 5.476870020447775e+19};
constexpr double kY1Num[] = {-3.822695779766774e-12, 7.510271819364515e-09, -6.910954139551897e-06,
                             0.003815332523592944,   -1.359827740288655,    316.86918865308365,
                             -47126.66670942244,     4211579.31103331,      -201497955.64786232,
                             4059471415.20218,       -14959278504.009295};
constexpr double kY1Den[] = {1.0, 1579.2524288657567, 1149201.5934035315, 445622475.5059914,
                             76300624755.27336};
constexpr double kTwoOverPi = 0.6366197723675814;

// From 8.0 on (8.0 itself included) each of j0, j1, y0, y1 is its asymptotic form, operation for
// operation, on the path's own sine, cosine and square root; below 8 y0 and y1 add the path's
// logarithm to the quotient.
TEST_P(Bessel, EachFunctionIsItsFormulaOnThePathsWorkers) {
  auto asymptotic = [&](double a, int order, bool first_kind) {
    const double z = 8.0 / a, w = z * z;
    const double theta = a + (order == 0 ? -0.7853981633974483 : -2.356194490192345);
    const double q = order == 0 ? Poly(w, kQ0Num) / Poly(w, kQ0Den) : Poly(w, kQ1Num) / Poly(w, kQ1Den);
    const double pn = order == 0 ? Poly(w, kP0Num) : Poly(w, kP1Num);
    const double pd = order == 0 ? Poly(w, kP0Den) : Poly(w, kP1Den);
    const double scale = Worker("IF@DSQRT", kTwoOverPi / a);
    if (first_kind)
      return scale * ((Worker("IF@DCOS", theta) * pn) / pd - (z * Worker("IF@DSIN", theta)) * q);
    return scale * ((Worker("IF@DSIN", theta) * pn) / pd + (z * Worker("IF@DCOS", theta)) * q);
  };
  for (double x : {8.0, 8.000000000000002, 9.75, 12.0, 30.0, 1000.5, 123456.789, 1e8}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Hex(Bits(Call("j0", 0, x))), Hex(Bits(asymptotic(x, 0, true))));
    EXPECT_EQ(Hex(Bits(Call("j0", 0, -x))), Hex(Bits(asymptotic(x, 0, true))));
    EXPECT_EQ(Hex(Bits(Call("j1", 0, x))), Hex(Bits(asymptotic(x, 1, true))));
    EXPECT_EQ(Hex(Bits(Call("j1", 0, -x))), Hex(Bits(-asymptotic(x, 1, true))));
    EXPECT_EQ(Hex(Bits(Call("y0", 0, x))), Hex(Bits(asymptotic(x, 0, false))));
    EXPECT_EQ(Hex(Bits(Call("y1", 0, x))), Hex(Bits(asymptotic(x, 1, false))));
  }
  for (double x : {1e-300, 1e-5, 0.25, 1.0, 2.5, 5.0, 7.999999999999999}) {
    SCOPED_TRACE(x);
    const double w = x * x, log_x = Worker("IF@DLOG", x);
    const double y0 = Poly(w, kY0Num) / Poly(w, kY0Den) + (kTwoOverPi * Call("j0", 0, x)) * log_x;
    const double y1 = (x * Poly(w, kY1Num)) / Poly(w, kY1Den) + ((Call("j1", 0, x) * log_x) - 1.0 / x) * kTwoOverPi;
    EXPECT_EQ(Hex(Bits(Call("y0", 0, x))), Hex(Bits(y0)));
    EXPECT_EQ(Hex(Bits(Call("y1", 0, x))), Hex(Bits(y1)));
  }
}

TEST_P(Bessel, SymmetryInX) {
  for (double x : {1e-3, 0.75, 3.5, 7.999999999999999, 8.0, 8.5, 31.25, 1e3, 1e6}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Bits(Call("j0", 0, -x)), Bits(Call("j0", 0, x)));
    EXPECT_EQ(Bits(Call("j1", 0, -x)), Bits(-Call("j1", 0, x)));
    for (int n : {2, 3, 10, 21}) {
      const double sign = n % 2 ? -1.0 : 1.0;
      EXPECT_EQ(Bits(Call("jn", n, -x)), Bits(sign * Call("jn", n, x))) << "n = " << n;
    }
  }
}

// J(-n, x) = (-1)^n J(n, x) and Y(-n, x) = (-1)^n Y(n, x).
TEST_P(Bessel, NegativeOrders) {
  for (double x : {0.5, 3.0, 12.0, -7.25}) {
    for (int n : {1, 2, 3, 10}) {
      SCOPED_TRACE(std::to_string(n) + ", " + std::to_string(x));
      const double sign = n % 2 ? -1.0 : 1.0;
      EXPECT_EQ(Bits(Call("jn", -n, x)), Bits(sign * Call("jn", n, x)));
      if (x > 0) {
        EXPECT_EQ(Bits(Call("yn", -n, x)), Bits(sign * Call("yn", n, x)));
      }
    }
  }
}

// Orders 0 and 1 of jn and yn are j0, j1, y0 and y1, for every argument (jn of order 1 included, where
// |x| <= 1 would otherwise take the backward recurrence), and the first recurrence step is exact.
TEST_P(Bessel, OrdersZeroAndOneAreTheOwnFunctions) {
  for (double x : {1e-200, 1e-5, 0.5, 1.0, 1.5, 7.5, 8.0, 40.0, 1e5}) {
    SCOPED_TRACE(x);
    for (double s : {1.0, -1.0}) {
      EXPECT_EQ(Bits(Call("jn", 0, s * x)), Bits(Call("j0", 0, s * x)));
      EXPECT_EQ(Bits(Call("jn", 1, s * x)), Bits(Call("j1", 0, s * x)));
      EXPECT_EQ(Bits(Call("jn", -1, s * x)), Bits(-Call("j1", 0, s * x)));
    }
    EXPECT_EQ(Bits(Call("yn", 0, x)), Bits(Call("y0", 0, x)));
    EXPECT_EQ(Bits(Call("yn", 1, x)), Bits(Call("y1", 0, x)));
  }
  EXPECT_EQ(Bits(Call("yn", 2, 1.0)), Bits(2.0 * Call("y1", 0, 1.0) - Call("y0", 0, 1.0)));
}

// jn(20, 30.0) takes the forward recurrence: 19 steps from the path's j0(30) and j1(30).
TEST_P(Bessel, ForwardRecurrenceAboveTheOrder) {
  const double tox = 2.0 / 30.0;
  double b0 = Call("j0", 0, 30.0), b1 = Call("j1", 0, 30.0);
  for (int i = 1; i < 20; ++i) {
    const double t = (i * tox) * b1 - b0;
    b0 = b1;
    b1 = t;
  }
  EXPECT_EQ(Hex(Bits(Call("jn", 20, 30.0))), Hex(Bits(b1)));
  EXPECT_EQ(Hex(Bits(Call("jn", 20, -30.0))), Hex(Bits(b1)));
}

// jn against its two recurrences computed here, for the orders 2 to 8 and 10, at arguments on both
// sides of the switch |x| = n (at n itself the backward one): forward from the path's j0 and j1;
// backward from the even start m = 2*((n + floor(sqrt(40n))) div 2), which is odd before it is made
// even for n = 3, 5, 6 and 8, with the rescaling and the normalising sum of every second value.
TEST_P(Bessel, JnIsItsRecurrence) {
  auto forward = [&](int n, double a) {
    const double tox = 2.0 / a;
    double b0 = Call("j0", 0, a), b1 = Call("j1", 0, a);
    for (int i = 1; i < n; ++i) {
      const double t = (i * tox) * b1 - b0;
      b0 = b1;
      b1 = t;
    }
    return b1;
  };
  auto backward = [](int n, double a) {
    const double tox = 2.0 / a;
    const int m = 2 * ((n + static_cast<int>(std::sqrt(40.0 * n))) / 2);
    double bjp = 0.0, bj = 1.0, ans = 0.0, sum = 0.0;
    bool odd = false;
    for (int j = m; j > 0; --j) {
      const double bjm = (j * tox) * bj - bjp;
      bjp = bj;
      bj = bjm;
      if (std::fabs(bj) > 1e10) {
        bj *= 1e-10;
        bjp *= 1e-10;
        ans *= 1e-10;
        sum *= 1e-10;
      }
      if (odd) sum += bj;
      odd = !odd;
      if (j == n) ans = bjp;
    }
    return ans / (2.0 * sum - bj);
  };
  for (int n : {2, 3, 4, 5, 6, 7, 8, 10}) {
    const double edge = n;
    for (double a : {0.03125, 0.5, 1.0, 1.75, 2.5, 0.6 * n, std::nextafter(edge, 0.0), edge,
                     std::nextafter(edge, 99.0), n + 0.5, 1.5 * n, 9.0, 14.5}) {
      SCOPED_TRACE(std::to_string(n) + ", " + Hex(Bits(a)));
      const double expected = a > n ? forward(n, a) : backward(n, a);
      EXPECT_EQ(Hex(Bits(Call("jn", n, a))), Hex(Bits(expected)));
      EXPECT_EQ(Hex(Bits(Call("jn", n, -a))), Hex(Bits(n % 2 ? -expected : expected)));
    }
  }
}

// Values to 21 digits. The bounds are what the approximations reach there on the worse path, so that a
// wrong coefficient or step shows; from 8 on they grow with x, since the phase x - pi/4 carries the
// rounding of its sum into the sine and cosine.
TEST_P(Bessel, KnownValues) {
  const struct {
    const char *name;
    int n;
    double x;
    long double value;
    double ulps;
  } cases[] = {
      {"j0", 0, 1.0, 0.76519768655796655145L, 1},
      {"j1", 0, 1.0, 0.44005058574493351596L, 1},
      {"j0", 0, 8.0, 0.171650807137553906091L, 2},
      {"j1", 0, 8.0, 0.234636346853914624381L, 4},
      {"y0", 0, 1.0, 0.0882569642156769579829L, 2},
      {"y1", 0, 1.0, -0.781212821300288716547L, 1},
      {"y0", 0, 8.0, 0.223521489387566220527L, 5},
      {"y1", 0, 8.0, -0.158060461731247494256L, 4},
      {"j0", 0, 0.25, 0.984435929295852704924L, 1},
      {"y0", 0, 0.25, -0.93157302493005868695L, 1},
      {"y1", 0, 0.25, -2.70410522931528244411L, 1},
      {"j0", 0, 12.0, 0.0476893107968335366238L, 40},
      {"j1", 0, 30.0, -0.11875106261662293652L, 24},
      {"y0", 0, 30.0, -0.117295731686664025251L, 8},
      {"y1", 0, 12.0, -0.0570992182608965210504L, 64},
      {"j0", 0, 1000.5, 0.0194865599871301373731L, 500},
      {"y1", 0, 1000.5, -0.0194785574375217758182L, 150},
      {"jn", 3, 5.0, 0.364831230613666994464L, 16},
      {"jn", 10, 3.0, 0.0000129283516457158837775L, 6},
      {"jn", 20, 30.0, 0.00483101999340406453856L, 200},
      {"jn", 20, 3.0, 1.22759467379929864957e-15L, 12},
      {"yn", 2, 1.0, -1.65068260681625439108L, 1},
      {"yn", 10, 3.0, -2582.60712948429966911L, 8},
      {"yn", 3, 10.0, -0.251362657183837329779L, 3},
      {"yn", 20, 30.0, -0.168481539487426766943L, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.n) + ", " + std::to_string(c.x) + ")");
    EXPECT_LE(UlpError(Call(c.name, c.n, c.x), c.value), c.ulps);
  }
}

// Where the backward recurrence would overflow (a tiny |x|; each step multiplies by up to 2m/|x|) jn is
// the leading term (|x|/2)^n / n!, correctly rounded in these rows, or zero where that underflows.
TEST_P(Bessel, TinyArgumentsOfJnGiveTheLeadingTerm) {
  Run({
      {"jn", 2, 0x2B2BFF2EE48E0530, 0x16387E92154EF7AC},   // (2, 1e-100): 1.25e-201
      {"jn", 3, 0xAF52F8AC174D6123, 0x8DC1C807FBD1443D},   // (3, -1e-80): -2.083333333333333e-242
      {"jn", -3, 0xAF52F8AC174D6123, 0x0DC1C807FBD1443D},  // (-3, -1e-80)
      {"jn", 5, 0x3379B604AAACA626, 0x00E6DBDD9CC547D5},   // (5, 1e-60): 2.604166666666666e-304
      {"jn", 10, 0x39B4484BFEEBC2A0, 0x0000318A2375E2CF},  // (10, 1e-30): a denormal
      {"jn", 12, 0x39B4484BFEEBC2A0, kPosZero},            // (12, 1e-30): underflows
      {"jn", INT_MAX, 0x3EE4F8B588E368F1, kPosZero},       // (INT_MAX, 1e-5): start index beyond INT_MAX
      {"jn", INT_MIN, 0x3EE4F8B588E368F1, kPosZero},
      {"jn", -13, 0x39B4484BFEEBC2A0, kNegZero},           // (-13, 1e-30): underflows, -J(13, x)
  });
  // Over the whole tiny range: never a NaN or an infinity, always within a few units of the series.
  for (int n : {2, 3, 5, 10, 30, 100, 1000}) {
    for (int e = -320; e <= -5; e += 5) {
      // Stored: a C library may return pow's result with more than double precision in st(0)
      // (mingw-w64's does), and the compiler would take h from that instead of from x.
      const volatile double stored = std::pow(10.0, e);
      const double x = stored;
      const long double h = static_cast<long double>(x) / 2;
      // (x/2)^n / n! as the product of the n factors h / k, in the 64-bit significands of long double
      // (2n roundings: about one unit of a double at n = 1000), with no function of the C library.
      long double leading = 1;
      for (int k = 1; k <= n; ++k) leading *= h / k;
      const long double value = leading * (1 - h * h / (n + 1));
      const double got = Call("jn", n, x);
      ASSERT_TRUE(std::isfinite(got)) << n << ", " << x;
      if (value < 0x1p-1074L) {
        EXPECT_LE(got, 0x1p-1073) << n << ", " << x;
      } else {
        EXPECT_LE(UlpError(got, value), 16) << n << ", " << x;
      }
    }
  }
}

TEST_P(Bessel, InfinitiesAndNaNs) {
  Run({
      {"j0", 0, kInf, kPosZero},
      {"j0", 0, kNegInf, kPosZero},
      {"j1", 0, kInf, kPosZero},
      {"j1", 0, kNegInf, kNegZero},
      {"jn", 5, kInf, kPosZero},
      {"jn", 4, kNegInf, kPosZero},
      {"jn", -5, kInf, kNegZero},  // -J(5, inf)
      {"jn", -5, kNegInf, kNegZero},
      {"jn", -4, kInf, kPosZero},
      {"y0", 0, kInf, kPosZero},
      {"y1", 0, kInf, kPosZero},
      {"yn", 3, kInf, kPosZero},
      {"j0", 0, kQNaN, kQNaN},
      {"j1", 0, kQNaN, kQNaN},
      {"jn", 6, kQNaN, kQNaN},
      {"y0", 0, kQNaN, kQNaN},
      {"y1", 0, kQNaN, kQNaN},
      {"yn", 6, kQNaN, kQNaN},
  });
}

// A negative argument, -0.0 and -infinity included, is a domain error of the function itself; +0 is the
// logarithm's singularity (y1 and yn then give -HUGE_VAL, and yn, calling y0 and y1, reports twice).
TEST_P(Bessel, Reports) {
  Run({
      {"y0", 0, 0xBFF0000000000000, kNegInf, EDOM, "Domain error in y0\n"},
      {"y1", 0, 0xBFF0000000000000, kNegInf, EDOM, "Domain error in y1\n"},
      {"yn", 2, 0xBFF0000000000000, kNegInf, EDOM, "Domain error in yn\n"},
      {"y0", 0, kNegZero, kNegInf, EDOM, "Domain error in y0\n"},
      {"y1", 0, kNegZero, kNegInf, EDOM, "Domain error in y1\n"},
      {"yn", 0, kNegZero, kNegInf, EDOM, "Domain error in yn\n"},
      {"yn", -3, kNegInf, kNegInf, EDOM, "Domain error in yn\n"},
      {"y0", 0, 0xC020000000000000, kNegInf, EDOM, "Domain error in y0\n"},  // -8.0
      {"y0", 0, kPosZero, kNegInf, ERANGE, "Argument singularity in log\n"},
      {"y1", 0, kPosZero, kNegInf, ERANGE, "Argument singularity in log\n"},
      {"y1", 0, 0x0000000000000001, kNegInf, ERANGE, "Argument singularity in log\n"},
      {"yn", 1, kPosZero, kNegInf, ERANGE, "Argument singularity in log\nArgument singularity in log\n"},
      {"yn", 4, kPosZero, kNegInf, ERANGE, "Argument singularity in log\nArgument singularity in log\n"},
      {"yn", -3, kPosZero, kInf, ERANGE, "Argument singularity in log\nArgument singularity in log\n"},
      // Overflow of the recurrence: an infinity, not a NaN, with ERANGE and no handler call.
      {"yn", 200, 0x3FF0000000000000, kNegInf, ERANGE},
      {"yn", 2, 0x0010000000000000, kNegInf, ERANGE},      // 2^-1022: y1 finite, the first step overflows
      {"yn", INT_MAX, 0x3FF0000000000000, kNegInf, ERANGE},
      {"yn", INT_MIN, 0x3FF0000000000000, kNegInf, ERANGE},
      {"yn", -INT_MAX, 0x3FF0000000000000, kInf, ERANGE},
      // y1 itself already infinite (2/x is): no recurrence step runs, nothing is set.
      {"yn", 3, 0x000012688B70E62B, kNegInf},  // 1e-310
  });
}

int Accepting(MathExceptionRecord *r) {
  r->retval = 42.0;
  return 1;
}

TEST_P(Bessel, TheReportersResultIsReturned) {
  auto set_matherr = lib().Fn<void(MathHandler)>("_set_matherr");
  set_matherr(&Accepting);
  Run({
      {"y0", 0, 0xC000000000000000, 0x4045000000000000},  // -2.0 gives the handler's 42.0
      {"yn", 5, 0xC000000000000000, 0x4045000000000000},
  });
  set_matherr(nullptr);
}

// Huge arguments bring the loss reports of the software sine and cosine, in the order the formulas call
// them; the x87 path reports nothing.
TEST_P(Bessel, LossReportsOfTheSineAndCosine) {
  const bool soft = path() == Path::Soft;
  const struct {
    const char *name;
    double x;
    const char *message;
  } cases[] = {
      {"j0", 1e9, "Partial loss of significance in sin\nPartial loss of significance in cos\n"},
      {"j1", -1e9, "Partial loss of significance in sin\nPartial loss of significance in cos\n"},
      {"y0", 1e9, "Partial loss of significance in cos\nPartial loss of significance in sin\n"},
      {"j0", 3e9, "Total loss of significance in sin\nTotal loss of significance in cos\n"},
      {"y1", 3e9, "Total loss of significance in cos\nTotal loss of significance in sin\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
    double result = 0;
    const Outcome o = Observe([&] { result = Call(c.name, 0, c.x); });
    EXPECT_EQ(o.message, soft ? c.message : "");
    EXPECT_EQ(o.error, soft ? ERANGE : 0);
    EXPECT_TRUE(std::isfinite(result));
    EXPECT_LT(std::fabs(result), 3e-5);  // sqrt(2/(pi x)) bounds both kinds
  }
}

// The software sine and cosine report a partial loss from a phase of 2^27 on. An accepting handler that
// substitutes -1234.5 for the sine and cosine sees every report, and its substitute shows in the bits:
// the band's edges are the last argument whose phase (x - pi/4 for order 0, x - 3pi/4 for order 1) stays
// below 2^27, the first that reaches it, and the top of the binade above.
std::string loss_reports;

int AcceptingWithASubstitute(MathExceptionRecord *r) {
  loss_reports += std::string(r->type == PLOSS ? "PLOSS " : "other ") + r->name + ";";
  r->retval = -1234.5;
  return 1;
}

TEST_P(Bessel, PartialLossBandOfThePhase) {
  if (path() != Path::Soft) GTEST_SKIP() << "the x87 kernels report nothing";
  constexpr const char *kSineCosine = "PLOSS sin;PLOSS cos;", *kCosineSine = "PLOSS cos;PLOSS sin;";
  const struct {
    const char *name;
    int n;
    uint64_t x, expected;
    const char *reports;
  } cases[] = {
      // Order 0: the phase x - pi/4 reaches 2^27 at 0x41A0000001921FB6.
      {"j0", 0, 0x41A0000001921FB5, 0x3F0752B316BC3349, ""},
      {"j0", 0, 0x41A0000001921FB6, 0xBFB5C3EFB267D95A, kSineCosine},
      {"j0", 0, 0x41AFA09303A0EF53, 0xBFAEF6353CC16FFC, kSineCosine},
      {"j0", 0, 0xC1AFA09303A0EF53, 0xBFAEF6353CC16FFC, kSineCosine},
      {"j0", 0, 0x41AFFFFFFFFFFFFF, 0xBFAEC7E86DD945CC, kSineCosine},
      {"j0", 0, 0x41B0000000000000, 0xBFAEC7E86DD945CC, kSineCosine},
      {"y0", 0, 0x41A0000001921FB5, 0xBF0B90A826233829, ""},
      {"y0", 0, 0x41A0000001921FB6, 0xBFB5C3EFB1B9B9DD, kCosineSine},
      {"y0", 0, 0x41AFA09303A0EF53, 0xBFAEF6353C44217B, kCosineSine},
      {"y0", 0, 0x41AFFFFFFFFFFFFF, 0xBFAEC7E86D5E262B, kCosineSine},
      // Order 1: the phase x - 3pi/4 reaches 2^27 at 0x41A0000004B65F20.
      {"j1", 0, 0x41A0000004B65F1F, 0x3F0752B30F46E7B6, ""},
      {"j1", 0, 0x41A0000004B65F20, 0xBFB5C3EFAEE89458, kSineCosine},
      {"j1", 0, 0x41AFA09303A0EF53, 0xBFAEF6353BC6D2FA, kSineCosine},
      {"j1", 0, 0x41AFFFFFFFFFFFFF, 0xBFAEC7E86CE30689, kSineCosine},
      {"y1", 0, 0x41A0000004B65F1F, 0xBF0B90A827CDF09F, ""},
      {"y1", 0, 0x41A0000004B65F20, 0xBFB5C3EFB0F2F2D0, kCosineSine},
      // jn and yn start from orders 0 and 1: each edge shows in one of the two.
      {"jn", 3, 0x41A0000001921FB5, 0x3F0B90A818A15235, ""},
      {"jn", 3, 0x41A0000001921FB6, 0x3F0B90FF28601342, kSineCosine},
      {"jn", 3, 0x41A0000004B65F20, 0x3FB5C3EFB9CA8C2A, "PLOSS sin;PLOSS cos;PLOSS sin;PLOSS cos;"},
      {"jn", 3, 0x41AFA09303A0EF53, 0x3FAEF635439BBB05, "PLOSS sin;PLOSS cos;PLOSS sin;PLOSS cos;"},
      {"yn", 2, 0x41A0000004B65F1F, 0x3FB5C3EFAF95D752, "PLOSS cos;PLOSS sin;"},  // y0 reports, y1 not yet
      {"yn", 2, 0x41A0000004B65F20, 0x3FB5C3EFAA25B7EA, "PLOSS cos;PLOSS sin;PLOSS cos;PLOSS sin;"},
  };
  auto set_matherr = lib().Fn<void(MathHandler)>("_set_matherr");
  set_matherr(&AcceptingWithASubstitute);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.n) + ", " + Hex(c.x) + ")");
    loss_reports.clear();
    double result = 0;
    const Outcome o = Observe([&] { result = Call(c.name, c.n, Double(c.x)); });
    EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(loss_reports, c.reports);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.error, 0);
  }
  set_matherr(nullptr);
}

NUMERICS_INSTANTIATE_PATHS(Bessel);

}  // namespace
}  // namespace numerics_test
