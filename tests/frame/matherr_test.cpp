// Error reporting: the default handling (message, errno, substitute), user handlers, the logarithm's
// reporter and the complex reporters.
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "numerics_test.h"

namespace numerics_test {
namespace {

using Math1 = double(MathErrorCode, const double *);
using Math2 = double(MathErrorCode, const double *, const double *);

// Shared fixture for the tests below. The handler is state inside the loaded library, not in the
// fixture, so a test that installs one changes every later report until it is replaced.
class MathErr : public BuildTest {
 protected:
  // Passing null brings back the default handling, as NullHandlerRestoresTheDefault checks. Doing
  // it in the destructor covers tests that fail part way, so Accepting cannot swallow the messages
  // a later test expects.
  ~MathErr() override { lib().Fn<void(MathHandler)>("_set_matherr")(nullptr); }
  void SetHandler(MathHandler h) const { lib().Fn<void(MathHandler)>("_set_matherr")(h); }
};

struct ReportCase {
  // The top hex digit goes with the expected substitute: 0x2041 gives 0.0 and 0x4047 gives 1.0,
  // while 0x0211, whose top digit is zero, gives back the second argument, 0.25.
  MathErrorCode code;
  // Rows that expect an argument back use two different values, so returning the first one by
  // mistake would show.
  double first, second;
  // Kept as bits because 0.0 == -0.0 as doubles; the comparison must tell the two apart.
  uint64_t result_bits;
  int error;
  const char *message;
};

TEST_P(MathErr, DefaultHandlingOfEveryKindAndSubstitute) {
  const double inf = HUGE_VAL;
  const ReportCase cases[] = {
      {0x2041, 2.0, 2.0, Bits(0.0), EDOM, "Domain error in acos\n"},
      {0x8104, 710.0, 710.0, Bits(inf), ERANGE, "Overflow range error in exp\n"},
      {0x108A, 0.0, 0.0, Bits(-inf), ERANGE, "Argument singularity in log\n"},
      {0x2410, 1e300, 1e300, Bits(0.0), ERANGE, "Total loss of significance in cos\n"},
      {0x0211, 1e10, 0.25, Bits(0.25), ERANGE, "Partial loss of significance in sin\n"},
      {0x4047, -1.0, 0.5, Bits(1.0), EDOM, "Domain error in pow\n"},
      {0x0815, 1.0, 3.0, Bits(3.0), ERANGE, "Underflow range error in yn\n"},
      // Substitute precedence: -HUGE_VAL over 0.0 over 1.0 over +HUGE_VAL.
      {0xF04D, 1.0, 2.0, Bits(-inf), EDOM, "Domain error in atan2\n"},
      {0xE04D, 1.0, 2.0, Bits(0.0), EDOM, "Domain error in atan2\n"},
      {0xC04D, 1.0, 2.0, Bits(1.0), EDOM, "Domain error in atan2\n"},
      // Kind precedence: DOMAIN, SING, OVERFLOW, UNDERFLOW, PLOSS, TLOSS.
      {0x0FC3, 1.0, 2.0, Bits(2.0), EDOM, "Domain error in sqrt\n"},
      {0x0F83, 1.0, 2.0, Bits(2.0), ERANGE, "Argument singularity in sqrt\n"},
      {0x0F03, 1.0, 2.0, Bits(2.0), ERANGE, "Overflow range error in sqrt\n"},
      {0x0E03, 1.0, 2.0, Bits(2.0), ERANGE, "Underflow range error in sqrt\n"},
      {0x0603, 1.0, 2.0, Bits(2.0), ERANGE, "Partial loss of significance in sqrt\n"},
      {0x0417, 1.0, 2.0, Bits(2.0), ERANGE, "Total loss of significance in cotan\n"},
  };
  auto math2 = lib().Fn<Math2>("__math2err");
  for (const ReportCase &c : cases) {
    SCOPED_TRACE(Hex(c.code));
    double result = 0;
    Outcome o = Observe([&] { result = math2(c.code, &c.first, &c.second); });
    EXPECT_EQ(Bits(result), c.result_bits);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.message, c.message);
  }
}

// The code 0x0211 returns the second argument, yet __math1err receives only one pointer. Getting
// 0.125 back therefore shows that x was also used as the second.
TEST_P(MathErr, Math1ErrPassesItsArgumentAsBoth) {
  auto math1 = lib().Fn<Math1>("__math1err");
  const double x = 0.125;
  double result = 0;
  Outcome o = Observe([&] { result = math1(0x0211, &x); });
  EXPECT_EQ(result, 0.125);
  EXPECT_EQ(o.message, "Partial loss of significance in sin\n");
}

// Handlers are plain function pointers and cannot capture, so they pass what they saw to the tests
// through this global.
MathExceptionRecord seen;
int Accepting(MathExceptionRecord *r) {
  // Copied before retval is overwritten, so seen.retval keeps the substitute the library had
  // prepared.
  seen = *r;
  r->retval = 42.0;
  // Non-zero means the error is dealt with: the caller gets retval, with no message and errno
  // untouched.
  return 1;
}
int DecliningAfterRewrite(MathExceptionRecord *r) {
  seen = *r;
  r->retval = -7.5;
  r->type = OVERFLOW;
  // A string literal outlives the handler, which matters because the library reads the name after
  // the handler has returned.
  r->name = "mine";
  return 0;
}

TEST_P(MathErr, HandlerThatAcceptsSuppressesMessageAndErrno) {
  SetHandler(&Accepting);
  const double x = -1.0, y = 3.0;
  double result = 0;
  Outcome o = Observe([&] { result = lib().Fn<Math2>("__math2err")(0x2043, &x, &y); });
  EXPECT_EQ(result, 42.0);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(seen.type, DOMAIN);
  EXPECT_STREQ(seen.name, "sqrt");
  EXPECT_EQ(seen.first_arg, -1.0);
  EXPECT_EQ(seen.second_arg, 3.0);
  // The 0.0 is the library's own substitute for 0x2043; the 42.0 the caller got was written after
  // the copy.
  EXPECT_EQ(seen.retval, 0.0);
}

// The code alone would report a domain error in sqrt with EDOM. Message, errno and result must
// instead come from the record as the handler left it, so OVERFLOW turns the errno into ERANGE.
TEST_P(MathErr, HandlerThatDeclinesMayRewriteTheRecord) {
  SetHandler(&DecliningAfterRewrite);
  const double x = -1.0;
  double result = 0;
  Outcome o = Observe([&] { result = lib().Fn<Math1>("__math1err")(0x2043, &x); });
  EXPECT_EQ(result, -7.5);
  EXPECT_EQ(o.message, "Overflow range error in mine\n");
  EXPECT_EQ(o.error, ERANGE);
}

// A handler that declines may put any name and type into the record: the line holds them whole,
// whatever their length, and nothing is written outside the line's storage (asan). The lengths
// take each kind's line across the length that the one write of a whole line can hold.
std::string long_name;
int record_type = 0;
int DecliningWithLongName(MathExceptionRecord *r) {
  // The record borrows the string's buffer, so long_name must not change until the report has been
  // written.
  r->name = long_name.c_str();
  r->type = record_type;
  return 0;
}

TEST_P(MathErr, HandlerNamesOfAnyLengthGetWholeLines) {
  SetHandler(&DecliningWithLongName);
  auto math1 = lib().Fn<Math1>("__math1err");
  const double x = 2.0;
  const char *const kinds[] = {"Math error", "Domain error", "Argument singularity", "Overflow range error",
                               "Underflow range error", "Total loss of significance",
                               "Partial loss of significance", "Math error"};
  // The type indexes kinds. Types 0 and 7 lie on either side of the six named kinds and must fall
  // back to "Math error".
  for (int type = 0; type <= 7; ++type) {
    std::vector<size_t> lengths = {0, 1, 400};
    // The line adds the kind, " in " and a newline to the name: 120 letters make 135 characters
    // with "Math error" but 153 with "Partial loss of significance".
    for (size_t n = 120; n <= 170; ++n) lengths.push_back(n);  // 143 among them
    for (size_t length : lengths) {
      SCOPED_TRACE("type " + std::to_string(type) + ", a name of " + std::to_string(length));
      record_type = type;
      long_name.clear();
      // Cycling through the alphabet makes a dropped, repeated or shifted piece of the name
      // visible, which a single repeated letter would hide.
      for (size_t i = 0; i < length; ++i) long_name += static_cast<char>('a' + i % 26);
      Outcome o = Observe([&] { math1(0x2041, &x); });
      EXPECT_EQ(o.message, std::string(kinds[type]) + " in " + long_name + "\n");
    }
  }
}

TEST_P(MathErr, NullHandlerRestoresTheDefault) {
  SetHandler(&Accepting);
  // Had Accepting stayed in place, the message would be empty and errno 0.
  SetHandler(nullptr);
  const double x = 2.0;
  Outcome o = Observe([&] { lib().Fn<Math1>("__math1err")(0x2041, &x); });
  EXPECT_EQ(o.message, "Domain error in acos\n");
  EXPECT_EQ(o.error, EDOM);
}

TEST_P(MathErr, MatherrEntriesDeclineAndCallTheCurrentHandler) {
  MathExceptionRecord r{SING, "log", 0.0, 0.0, 5.0};
  EXPECT_EQ(lib().Fn<int(MathExceptionRecord *)>("matherr")(&r), 0);
  EXPECT_EQ(lib().Fn<int(MathExceptionRecord *)>("__matherr")(&r), 0);
  EXPECT_EQ(r.retval, 5.0);
  double result = 0;
  // With no handler installed, _matherr takes the default path: it reports from the record and
  // returns its retval, 5.0, rather than a substitute of its own.
  Outcome o = Observe([&] { result = lib().Fn<double(MathExceptionRecord *)>("_matherr")(&r); });
  EXPECT_EQ(result, 5.0);
  EXPECT_EQ(o.message, "Argument singularity in log\n");
  EXPECT_EQ(o.error, ERANGE);
}

// A singularity needs both a zero upper 32 bits and a logarithm: 0x00000000FFFFFFFF counts as one,
// -0.0 does not because its sign bit is in the upper half, and acosh of zero is a domain error.
// The result is -HUGE_VAL in every row.
TEST_P(MathErr, Log87ErrSingularityOnlyForAZeroUpperHalf) {
  const struct {
    uint64_t x;
    int function;
    const char *message;
    int error;
  } cases[] = {
      {0x0000000000000000, FUNC_LOG, "Argument singularity in log\n", ERANGE},
      {0x00000000FFFFFFFF, FUNC_LOG10, "Argument singularity in log10\n", ERANGE},  // tiny positive
      {0x8000000000000000, FUNC_LOG, "Domain error in log\n", EDOM},                // -0.0
      {0xBFF0000000000000, FUNC_LOG2, "Domain error in log2\n", EDOM},
      {0x0000000000000000, FUNC_ACOSH, "Domain error in acosh\n", EDOM},
  };
  auto log87_err = lib().Fn<double(double, int)>("__log87_err");
  for (const auto &c : cases) {
    SCOPED_TRACE(Hex(c.x));
    double result = 0;
    Outcome o = Observe([&] { result = log87_err(Double(c.x), c.function); });
    EXPECT_EQ(result, -HUGE_VAL);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.error, c.error);
  }
}

TEST_P(MathErr, ComplexReportersIgnoreHandlerAndErrno) {
  // Accepting would blank the message and return 42.0 if it were consulted, so the printed line
  // and zero results show that it is bypassed.
  SetHandler(&Accepting);
  const ComplexDouble a{0.0, 0.0}, b{1.0, 2.0};
  // Starts at 9 so that the zeros checked below must have come from the call.
  ComplexDouble q{9, 9};
  Outcome o = Observe([&] {
    q = lib().Fn<ComplexDouble(MathErrorCode, const ComplexDouble *, const ComplexDouble *)>("__qmath2err")(
        0x2047, &a, &b);
  });
  EXPECT_EQ(o.message, "Domain error in pow\n");
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(Bits(q.re), 0u);
  EXPECT_EQ(Bits(q.im), 0u);

  const ComplexFloat fa{0.0f, 0.0f};
  ComplexFloat z{9, 9};
  o = Observe([&] { z = lib().Fn<ComplexFloat(MathErrorCode, const ComplexFloat *)>("__zmath1err")(0x2047, &fa); });
  EXPECT_EQ(o.message, "Domain error in pow\n");
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(Bits(z.re), 0u);
  EXPECT_EQ(Bits(z.im), 0u);

  o = Observe([&] { q = lib().Fn<ComplexDouble(MathErrorCode, const ComplexDouble *)>("__qmath1err")(0x2047, &a); });
  EXPECT_EQ(o.message, "Domain error in pow\n");
  o = Observe([&] {
    z = lib().Fn<ComplexFloat(MathErrorCode, const ComplexFloat *, const ComplexFloat *)>("__zmath2err")(0x2047, &fa,
                                                                                                         &fa);
  });
  EXPECT_EQ(o.message, "Domain error in pow\n");
}

// TEST_P only defines the test bodies; GoogleTest runs them for the parameters that an
// instantiation supplies.
NUMERICS_INSTANTIATE_BUILDS(MathErr);

}  // namespace
}  // namespace numerics_test
