// The one text of numcalc's usage: `numcalc --help` prints its short form as plain text (synopsis,
// options, an example, where to read the rest), `numcalc --man-page` the whole of it as the manual page
// docs/man/numcalc.1 (a test checks that the committed page is what the program prints).
#pragma once

#include <string>

namespace numcalc_usage {

// The short usage as plain text, for --help.
std::string PlainText();
// The comparison's own usage, for numcalc --compare --help: its synopsis and options.
std::string CompareHelp();
// The whole usage as a manual page in the man macros, section 1.
std::string ManPage();
// What --version prints: name and version, copyright, licence.
std::string VersionText();

}  // namespace numcalc_usage
