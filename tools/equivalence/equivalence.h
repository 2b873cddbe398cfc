// The equivalence tool: two builds of the library (two build folders, for example the working tree's and
// one built from an older commit) called with the same inputs, everything a caller can observe compared.
//
// Each side runs in a process of its own (`equivalence side`), so that each build runs with its own
// runtime stand-in (two libraries with the same soname in one process would share one). A side loads one
// build (stk or reg) from one folder, calls the selected exports on deterministic inputs and writes a digest
// per export, or every record of one export. The driver (`equivalence compare`) runs both sides, compares
// the digests and, for an export whose digests differ, reruns it in record mode on both sides to show the
// first input whose records differ.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "numerics_client.h"

namespace equivalence {

struct SideOptions {
  std::string lib_dir;     // the folder holding libnumerics_<build>.so
  std::string build;       // "stk" or "reg"
  std::string exports;     // the export list (exports.tsv) of that build's revision; empty: compiled in
  std::vector<std::string> only;  // export names; empty: all
  uint64_t seed = 1;
  long inputs = 1000;      // random inputs per export, after the edge cases
  long first = 0;          // the first random input (the edge cases come with first == 0 only)
  bool records = false;    // one line per call instead of one digest per export
  bool status_word = false;  // also compare the x87 exception flags after each call
  bool dirty_x87 = false;    // also call from a dirty x87 state (the edge cases and every fourth random input)
  std::string fault;         // the tool's own test: marks these exports' calls whose last operand is infinite
};

int RunSide(const SideOptions &options);
// Prints, per signature, what its edge cases cover (`equivalence --coverage`).
int PrintCoverage();

// An export list read from a revision's exports.tsv (name, family, signature of each row).
struct ExportList {
  std::deque<std::string> strings;
  std::vector<numerics_client::ExportInfo> rows;
};
bool ReadExportList(const std::string &path, ExportList &list, std::string &error);

// The side's lines. Digest mode, one per export:
//   E <name> <signature> <calls> <digest>        compared
//   S <name> <signature> <reason>                 not compared (the reason in words)
// Record mode adds, before its export's E line, one line per call:
//   R <input index> <configuration> <input> | <observation>
// Fields are separated by tabs. A side that cannot start writes "F <reason>" and exits with 2.

}  // namespace equivalence
