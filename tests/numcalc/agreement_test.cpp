// When numcalc --compare takes two rows as agreeing: the same bits, part for part, and the same text
// beside them. An end position or a scan status that differs parts rows whose bits agree (the "same as"
// column, the "bit for bit" groups and a range's differing draws all go by this rule).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "outcome.h"

namespace {

using numcalc_compare::Format;
using numcalc_compare::Outcome;
using numcalc_compare::Part;
using numcalc_compare::SameOutcome;

Outcome Of(std::vector<Part> parts, std::string text = "") {
  Outcome o;
  o.parts = std::move(parts);
  o.text = std::move(text);
  return o;
}
Part D(double v) { return {Format::Double, v}; }
Part F(float v) { return {Format::Float, v}; }

struct Case {
  const char *what;
  Outcome a, b;
  bool same;
};

TEST(CompareAgreement, BitsAndTextTogether) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"same bits, same end", Of({D(1.5)}, "end 3"), Of({D(1.5)}, "end 3"), true},
      {"same bits, another end", Of({D(1.5)}, "end 3"), Of({D(1.5)}, "end 4"), false},
      {"same bits, another scan status", Of({D(1)}, "status 3 end 1"), Of({D(1)}, "status 0 end 1"), false},
      {"same bits, an end on one side only", Of({D(0)}, "end 0"), Of({D(0)}), false},
      {"another bit, same end", Of({D(1.5)}, "end 3"), Of({D(std::nextafter(1.5, 2))}, "end 3"), false},
      {"zeros of either sign", Of({D(0.0)}), Of({D(-0.0)}), false},
      {"NaNs of either sign", Of({D(nan)}), Of({D(-nan)}), false},
      {"the same NaN", Of({D(nan)}), Of({D(nan)}), true},
      {"complex: one part differs", Of({D(1), D(2)}), Of({D(1), D(-2)}), false},
      {"complex: both parts agree", Of({D(1), D(2)}), Of({D(1), D(2)}), true},
      {"a float and a double of one value", Of({F(1.5f)}), Of({D(1.5)}), false},
      {"digits, no bits: the same", Of({}, "13 decpt 0 sign 0"), Of({}, "13 decpt 0 sign 0"), true},
      {"digits, no bits: another decpt", Of({}, "13 decpt 0 sign 0"), Of({}, "13 decpt 1 sign 0"), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SameOutcome(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(SameOutcome(c.b, c.a), c.same) << c.what << " (the other way)";
  }
}

// What the rows hold beyond the result does not part them: errno, the report line, the flags.
TEST(CompareAgreement, OnlyTheResultCounts) {
  Outcome a = Of({D(0)}, "end 0"), b = a;
  b.error = 34;
  b.report = "Domain error in sqrt";
  b.raised = "invalid";
  b.x87 = "IE";
  EXPECT_TRUE(SameOutcome(a, b));
}

}  // namespace
