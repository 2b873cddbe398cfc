// The conformance vectors: the expected behaviour of every export as text, one file per family of the
// export list (frame, trigonometric, ...), and what the checker compares them with.
//
// Format (a line per item, fields separated by one tab; '#' lines before the first export are comments):
//
//   = <export> <signature> [x87-instructions] [data]      an export; its inputs follow
//   : <note>                                              a remark about the export (not compared)
//   #<index>[@<platforms>] <input>                        an input: its index in the equivalence tool's plan
//                                                         (edge cases first, then the random sample) and the
//                                                         equivalence tool's description of it
//   \t<calls>\t<observation>                              what a group of calls of that input showed
//
// <calls> names a set of the twelve calls of an input, <build>/<path>/<handler> with '*' for all:
// build stk or reg, path x87 or soft, handler accept (it records the record and replaces the substitute),
// decline (it records and declines) or default (the library's own); several such names joined by ','. The
// observation is the equivalence tool's record of a call with the fields that hold their usual value
// left out (errno=0, top=0, raised=0, stderr="", and cw= when the control word is the one the call
// started with); "-" when nothing is left. An input whose outcome differs between platforms (the size
// of a pointer reaches the handler record's bytes, time_t's width its description) has one block per
// group of platforms, tagged @x86_64, @i386, @win32 (joined by ','); an untagged block holds on all three.
//
// "x87-instructions" marks an export whose x87 path takes its results from the x87's own transcendental
// instructions (FPTAN, FPATAN, F2XM1, FYL2X, FSCALE, FPREM ...): the x87 kernels, and every export whose
// x87 path gives other results than its software path on some input. Their x87-path calls may differ on
// another processor; the checker reports such differences apart.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace conformance {

// The twelve calls of an input: build (stk 0, reg 1) x configuration (the first six of the equivalence
// tool's kConfigs: x87/accept, x87/decline, x87/default, soft/accept, soft/decline, soft/default).
constexpr int kCallsPerInput = 12;
using CallSet = unsigned;  // bit build * 6 + configuration
inline int CallBit(int build, int config) { return build * 6 + config; }
inline bool IsX87Call(int bit) { return bit % 6 < 3; }
// "stk/x87/accept" for one call.
std::string CallName(int bit);
// The shortest listing of a set of calls by the patterns above; "" for none.
std::string CallSetText(CallSet calls);
// The set named by such a listing; false when it names something else.
bool ParseCallSet(const std::string &text, CallSet &calls);

// The platforms: x86_64, i386, win32.
const std::vector<std::string> &Platforms();

struct InputBlock {
  long index = 0;
  std::string platforms;  // "" for all, else "i386,win32" ...
  std::string input;
  std::vector<std::pair<CallSet, std::string>> groups;  // in the order of their first call
  // The observation of each call ("" where the input has no such call).
  std::vector<std::string> PerCall() const;
  bool Holds(const std::string &platform) const;
};

struct ExportVectors {
  std::string name, signature;
  bool x87_instructions = false;
  bool data = false;
  std::vector<std::string> notes;
  std::vector<InputBlock> inputs;
};

struct VectorFile {
  std::vector<std::string> comments;  // the '#' lines at the top, without the '#'
  std::vector<ExportVectors> exports;
};

// Groups the calls of one input by their observation.
InputBlock GroupCalls(long index, const std::string &input, const std::vector<std::string> &per_call);
// The observation of a recorded call as the vectors hold it: the usual values left out.
std::string CompactObservation(const std::string &input, const std::string &observed);

// Text form, and back. Reading takes the file plain or gzip-compressed (<name>.vec.gz).
std::string RenderBlock(const InputBlock &block);
std::string RenderExport(const ExportVectors &e);
std::string RenderFile(const VectorFile &file);
bool ParseVectorText(const std::string &text, VectorFile &file, std::string &error);
bool ReadVectorFile(const std::string &path, VectorFile &file, std::string &error);

// Several platforms' runs of one export made into one: the inputs in index order, each one block when all
// platforms saw the same, else a block per group of platforms that saw the same.
ExportVectors MergePlatforms(const std::vector<std::pair<std::string, ExportVectors>> &runs);

}  // namespace conformance
