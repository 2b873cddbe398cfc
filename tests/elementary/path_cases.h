// Table runners for the functions whose C form leads to an IF@D worker (sin and IF@DSIN, pow and
// IF@DPOW): one row per case with the expected bits on each path, run through both names.
#pragma once

#include <initializer_list>
#include <string>

#include "elementary_cases.h"

namespace numerics_test {

// "sin" -> "IF@DSIN", "atan2" -> "IF@DATAN2", "acosh" -> "IF@DACOSH".
inline std::string DoubleForm(const std::string &name) {
  std::string form = "IF@D";
  for (char c : name) form += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return form;
}

// One argument: the expected result on the x87 and on the software path; errno and message after it.
struct PathCase {
  const char *name;
  uint64_t x, x87, soft;
  int error = 0;
  const char *message = "";
};

inline void RunPathCases(const Library &lib, Path path, std::initializer_list<PathCase> cases) {
  for (const PathCase &c : cases)
    for (const std::string &name : {std::string(c.name), DoubleForm(c.name)}) {
      const DoubleCase one[] = {{name.c_str(), c.x, path == Path::X87 ? c.x87 : c.soft, c.error, c.message}};
      RunDoubleCases(lib, one);
    }
}

// Two arguments, in the export's order.
struct PathCase2 {
  const char *name;
  uint64_t a, b, x87, soft;
  int error = 0;
  const char *message = "";
};

// Runs each case through its name and, when `double_form` is set, through IF@D<NAME>.
inline void RunPathCases2(const Library &lib, Path path, std::initializer_list<PathCase2> cases,
                          bool double_form = true) {
  for (const PathCase2 &c : cases) {
    std::string names[2] = {c.name, DoubleForm(c.name)};
    for (int k = 0; k < (double_form ? 2 : 1); ++k) {
      SCOPED_TRACE(names[k] + "(" + Hex(c.a) + ", " + Hex(c.b) + ")");
      auto f = lib.Fn<double(double, double)>(names[k]);
      double result = 0;
      const Outcome o = Observe([&] { result = f(Double(c.a), Double(c.b)); });
      const uint64_t expected = path == Path::X87 ? c.x87 : c.soft;
      if (expected == kAnyNaN)
        EXPECT_TRUE(IsNaN(Bits(result))) << Hex(Bits(result));
      else
        EXPECT_EQ(Hex(Bits(result)), Hex(expected));
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.message, c.message);
    }
  }
}

// A single-precision form: float in, float bits out.
struct FloatCase {
  const char *name;
  float x;
  uint32_t expected;
  int error = 0;
  const char *message = "";
};

inline void RunFloatCases(const Library &lib, std::initializer_list<FloatCase> cases) {
  for (const FloatCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
    float result = 0;
    const Outcome o = Observe([&] { result = lib.Fn<float(float)>(c.name)(c.x); });
    EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.message, c.message);
  }
}

// A handler that accepts every report, counting the calls and keeping the last record.
inline int handler_calls;
inline MathExceptionRecord last_record;
inline int AcceptAndRecord(MathExceptionRecord *r) {
  ++handler_calls;
  last_record = *r;
  return 1;
}

}  // namespace numerics_test
