// numcalc --compare: one call of an export in both builds on every path it has, beside the host C
// library and the correctly rounded value (MPFR, when numcalc is built with it), with the error of each.
#pragma once

#include <string>

namespace numcalc_compare {

// Runs the comparison on the command line that follows --compare (argv[0] is its first word); returns
// the exit status. library_dir holds both builds of the library.
int Run(int argc, char **argv, const std::string &library_dir);

}  // namespace numcalc_compare
