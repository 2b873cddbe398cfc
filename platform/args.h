// The C runtime's command-line quoting rules, both ways: an argument vector joined into one raw
// command line, and a raw command line split back into the vector. Splitting a joined line gives
// back exactly the vector that was joined, byte for byte.
//
// Splitting: the program name is taken up to the first space or tab outside double quotes; its
// quotes are dropped and backslashes are plain. Each further argument runs up to the next space or
// tab outside quotes. A run of 2n backslashes before a double quote gives n backslashes and the
// quote opens or closes a quoted part; 2n+1 backslashes before it give n backslashes and a literal
// quote; backslashes before anything else are plain. Inside a quoted part, two double quotes in a
// row give one literal quote.
#pragma once

#include <string>
#include <vector>

// Joins argv[0..argc-1] into a raw command line. The program name cannot hold a double quote in
// this form, so its quotes are dropped; it is quoted when it is empty or holds a blank.
std::string JoinArguments(int argc, const char *const *argv);

// Splits a raw command line into its argument vector; the first entry is the program name.
std::vector<std::string> SplitArguments(const char *line);
