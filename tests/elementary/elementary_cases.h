// Table runners shared by the elementary tests: one row per case, bit patterns in and out.
#pragma once

#include <string>

#include "numerics_test.h"

namespace numerics_test {

// Expected-result marker for "some NaN": for a case whose NaN's sign and payload the test leaves open.
constexpr uint64_t kAnyNaN = 0x7FF0DEAD0000DEADull;

inline bool IsNaN(uint64_t bits) { return (bits & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull; }

// A one-argument double case: the export, the argument, the expected result, errno after the call and
// the message line written to the standard-error stream ("" for none).
struct DoubleCase {
  const char *name;
  uint64_t x;
  uint64_t expected;
  int error = 0;
  const char *message = "";
};

// Runs each case through its export of `lib`, bit for bit, with the message and errno it leaves.
template <size_t N>
void RunDoubleCases(const Library &lib, const DoubleCase (&cases)[N]) {
  for (const DoubleCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + Hex(c.x) + ")");
    auto f = lib.Fn<double(double)>(c.name);
    double result = 0;
    const Outcome o = Observe([&] { result = f(Double(c.x)); });
    if (c.expected == kAnyNaN)
      EXPECT_TRUE(IsNaN(Bits(result))) << Hex(Bits(result));
    else
      EXPECT_EQ(Hex(Bits(result)), Hex(c.expected));
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.message, c.message);
  }
}

}  // namespace numerics_test
