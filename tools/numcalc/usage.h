// The one text of numcalc's usage: `numcalc --help` prints it as plain text, `numcalc --man-page` as the
// manual page docs/man/numcalc.1 (a test checks that the committed page is what the program prints).
#pragma once

#include <string>

namespace numcalc_usage {

// The usage as plain text, for --help (without the list of exports, which --help adds).
std::string PlainText();
// The usage as a manual page in the man macros, section 1.
std::string ManPage();

}  // namespace numcalc_usage
