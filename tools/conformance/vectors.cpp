// The vector format (vectors.h): sets of calls named by patterns, observations compacted, blocks and
// files rendered and read back, platforms merged.
//
// A set of calls is listed greedily: of the 36 patterns <build>/<path>/<handler> (each part a value or
// '*'), the largest one inside the set that names calls not yet listed comes first (ties in a fixed
// order), until the set is covered. The listing is a function of the set alone, so the same outcome
// always gives the same text and a changed call shows as a changed line.
#include "vectors.h"

#include <algorithm>
#include <sstream>

#include "inflate.h"

namespace conformance {

namespace {

// The order of these three tables is part of the bit numbering: a call's bit is build * 6 + path *
// 3 + handler, and the same words are both printed and parsed. Reordering an entry would give
// existing call sets other names.
const char *const kBuilds[] = {"stk", "reg"};
const char *const kPaths[] = {"x87", "soft"};
const char *const kHandlers[] = {"accept", "decline", "default"};

struct Pattern {
  std::string text;
  CallSet calls;
};

// Every pattern, the larger first; among those of one size, builds before paths before handlers.
const std::vector<Pattern> &Patterns() {
  static const std::vector<Pattern> patterns = [] {
    std::vector<Pattern> p;
    // An index of -1 stands for '*', so 3 * 3 * 4 combinations give the 36 patterns, and in each
    // loop the wildcard comes before the named values.
    for (int b = -1; b < 2; ++b)
      for (int q = -1; q < 2; ++q)
        for (int h = -1; h < 3; ++h) {
          CallSet set = 0;
          for (int bb = 0; bb < 2; ++bb)
            for (int qq = 0; qq < 2; ++qq)
              for (int hh = 0; hh < 3; ++hh)
                if ((b < 0 || b == bb) && (q < 0 || q == qq) && (h < 0 || h == hh)) set |= 1u << CallBit(bb, qq * 3 + hh);
          std::string text = b < 0 && q < 0 && h < 0 ? "*"
                                                     : std::string(b < 0 ? "*" : kBuilds[b]) + "/" + (q < 0 ? "*" : kPaths[q]) +
                                                           "/" + (h < 0 ? "*" : kHandlers[h]);
          p.push_back({text, set});
        }
    std::stable_sort(p.begin(), p.end(),
                     [](const Pattern &a, const Pattern &b) { return __builtin_popcount(a.calls) > __builtin_popcount(b.calls); });
    return p;
  }();
  return patterns;
}

// Empty parts in the middle are kept, but an empty text gives no parts and a separator at the very
// end adds none.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> out;
  std::string part;
  std::stringstream in(text);
  while (std::getline(in, part, separator)) out.push_back(part);
  return out;
}

// The fields of a recorder's text: label=value, a value in quotes running to its closing quote (the
// recorder escapes quotes inside).
std::vector<std::string> Fields(const std::string &text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '=' && text[j] != ' ') ++j;
    // A quoted value may contain spaces, so it is cut at its closing quote instead: errno=0
    // stderr="a b" gives two fields. A quote that is never closed takes the rest of the text.
    if (j + 1 < text.size() && text[j] == '=' && text[j + 1] == '"') {
      j = text.find('"', j + 2);
      j = j == std::string::npos ? text.size() : j + 1;
    } else {
      while (j < text.size() && text[j] != ' ') ++j;
    }
    out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

// Bit 7, for example, is 7 / 6 = 1 (reg), 7 % 6 / 3 = 0 (x87) and 7 % 3 = 1 (decline):
// "reg/x87/decline".
std::string CallName(int bit) {
  return std::string(kBuilds[bit / 6]) + "/" + kPaths[bit % 6 / 3] + "/" + kHandlers[bit % 3];
}

// Only bits 0 to 11 may be set. Each of those has a pattern of its own, so every round of the
// outer loop clears at least one bit and the loop ends.
std::string CallSetText(CallSet calls) {
  std::string out;
  CallSet left = calls;
  while (left) {
    for (const Pattern &p : Patterns()) {
      if ((p.calls & ~calls) == 0 && (p.calls & left)) {
        if (!out.empty()) out += ',';
        out += p.text;
        left &= ~p.calls;
        break;
      }
    }
  }
  return out;
}

// Overlapping or repeated names are harmless because their bits are ORed. An empty text names no
// call and is refused, and after a failure `calls` may hold the names read before the bad one.
bool ParseCallSet(const std::string &text, CallSet &calls) {
  calls = 0;
  for (const std::string &name : Split(text, ',')) {
    bool found = false;
    for (const Pattern &p : Patterns())
      if (p.text == name) calls |= p.calls, found = true;
    if (!found) return false;
  }
  return calls != 0;
}

const std::vector<std::string> &Platforms() {
  static const std::vector<std::string> platforms = {"x86_64", "i386", "win32"};
  return platforms;
}

// Undoes GroupCalls: each group's observation is copied back to every call whose bit it has.
std::vector<std::string> InputBlock::PerCall() const {
  std::vector<std::string> out(kCallsPerInput);
  for (const auto &[calls, observation] : groups)
    for (int bit = 0; bit < kCallsPerInput; ++bit)
      if (calls & (1u << bit)) out[static_cast<size_t>(bit)] = observation;
  return out;
}

bool InputBlock::Holds(const std::string &platform) const {
  if (platforms.empty()) return true;
  for (const std::string &p : Split(platforms, ','))
    if (p == platform) return true;
  return false;
}

// `per_call` must hold at least twelve entries, indexed by call bit. Scanning the bits upwards
// puts the groups in the order of their first call: outcomes A, B, A for bits 0 to 2 give A with
// set 5, then B with set 2.
InputBlock GroupCalls(long index, const std::string &input, const std::vector<std::string> &per_call) {
  InputBlock block;
  block.index = index;
  block.input = input;
  for (int bit = 0; bit < kCallsPerInput; ++bit) {
    const std::string &o = per_call[static_cast<size_t>(bit)];
    // An empty string means that the call was not made. A call that showed only usual values has
    // "-" from CompactObservation, so it is still grouped.
    if (o.empty()) continue;
    auto same = std::find_if(block.groups.begin(), block.groups.end(), [&](const auto &g) { return g.second == o; });
    if (same == block.groups.end()) block.groups.push_back({1u << bit, o});
    else same->first |= 1u << bit;
  }
  return block;
}

std::string CompactObservation(const std::string &input, const std::string &observed) {
  // The control word to leave out is the one in the input's description, or this one when the
  // description has none. With cw=27F in the input, an observed cw=27F is dropped but cw=37F is
  // kept.
  std::string start_cw = "cw=37F";
  for (const std::string &f : Fields(input))
    if (f.rfind("cw=", 0) == 0) start_cw = f;
  std::string out;
  for (const std::string &f : Fields(observed)) {
    if (f == "errno=0" || f == "top=0" || f == "raised=0" || f == "stderr=\"\"" || f == start_cw) continue;
    if (!out.empty()) out += ' ';
    out += f;
  }
  return out.empty() ? "-" : out;
}

// MergePlatforms compares blocks by this text, so anything added here also decides whether two
// platforms count as equal.
std::string RenderBlock(const InputBlock &block) {
  std::string out = "#" + std::to_string(block.index);
  if (!block.platforms.empty()) out += "@" + block.platforms;
  out += "\t" + block.input + "\n";
  for (const auto &[calls, observation] : block.groups) out += "\t" + CallSetText(calls) + "\t" + observation + "\n";
  return out;
}

// Name and signature are read back by position and must come first; the marks after them are
// recognised by their words.
std::string RenderExport(const ExportVectors &e) {
  std::string out = "= " + e.name + "\t" + e.signature;
  if (e.x87_instructions) out += "\tx87-instructions";
  if (e.data) out += "\tdata";
  out += "\n";
  for (const std::string &n : e.notes) out += ": " + n + "\n";
  for (const InputBlock &b : e.inputs) out += RenderBlock(b);
  return out;
}

std::string RenderFile(const VectorFile &file) {
  std::string out;
  for (const std::string &c : file.comments) out += "#" + c + "\n";
  for (const ExportVectors &e : file.exports) out += RenderExport(e);
  return out;
}

// Adds to `file` without clearing it, and on failure leaves there what was read before the bad
// line.
bool ParseVectorText(const std::string &text, VectorFile &file, std::string &error) {
  size_t line_number = 0, at = 0;
  ExportVectors *current = nullptr;
  InputBlock *block = nullptr;
  auto fail = [&](const std::string &why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (line.empty()) continue;
    // A '#' line is a comment only until the first export; after that it starts an input, so this
    // test must precede the others.
    if (line[0] == '#' && !current) {
      file.comments.push_back(line.substr(1));
    } else if (line.rfind("= ", 0) == 0) {
      const std::vector<std::string> f = Split(line.substr(2), '\t');
      if (f.size() < 2) return fail("an export line wants a name and a signature");
      file.exports.emplace_back();
      current = &file.exports.back();
      // A call line must not attach to the previous export's last input, and growing `exports` may
      // move its elements, so both pointers are set anew.
      block = nullptr;
      current->name = f[0];
      current->signature = f[1];
      for (size_t i = 2; i < f.size(); ++i) {
        if (f[i] == "x87-instructions") current->x87_instructions = true;
        else if (f[i] == "data") current->data = true;
        else return fail("unknown mark '" + f[i] + "'");
      }
    } else if (!current) {
      return fail("a vector before the first export");
    } else if (line.rfind(": ", 0) == 0) {
      current->notes.push_back(line.substr(2));
    } else if (line[0] == '#') {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) return fail("an input line wants a tab after its index");
      std::string id = line.substr(1, tab - 1);
      current->inputs.emplace_back();
      block = &current->inputs.back();
      const size_t atsign = id.find('@');
      if (atsign != std::string::npos) block->platforms = id.substr(atsign + 1), id.resize(atsign);
      char *stop = nullptr;
      block->index = std::strtol(id.c_str(), &stop, 10);
      // strtol gives 0 for an empty text and stops at its end, so emptiness needs its own test;
      // `*stop` catches characters after the number.
      if (id.empty() || *stop) return fail("an input index is a number: '" + id + "'");
      block->input = line.substr(tab + 1);
    } else if (line[0] == '\t') {
      if (!block) return fail("calls before their input");
      const size_t tab = line.find('\t', 1);
      if (tab == std::string::npos) return fail("a call line wants its calls, a tab and the observation");
      CallSet calls;
      if (!ParseCallSet(line.substr(1, tab - 1), calls)) return fail("unknown calls '" + line.substr(1, tab - 1) + "'");
      // Only the first tab after the calls separates, so an observation may itself contain tabs.
      block->groups.push_back({calls, line.substr(tab + 1)});
    } else {
      return fail("a line of no known kind");
    }
  }
  return true;
}

bool ReadVectorFile(const std::string &path, VectorFile &file, std::string &error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  std::string text;
  // These two bytes open every gzip stream, so the content and not the file's name decides whether
  // to unpack.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B) {
    if (!GunzipBytes(bytes, text, error)) {
      error = path + ": " + error;
      return false;
    }
  } else {
    text.swap(bytes);
  }
  if (!ParseVectorText(text, file, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// `runs` must not be empty: name, signature, data mark and notes come from its first entry, while
// the x87 mark is set if any run has it.
ExportVectors MergePlatforms(const std::vector<std::pair<std::string, ExportVectors>> &runs) {
  ExportVectors out = runs.front().second;
  out.inputs.clear();
  // Every index any platform has, in order; per index each platform's block.
  std::map<long, std::vector<std::pair<std::string, const InputBlock *>>> by_index;
  for (const auto &[platform, run] : runs) {
    out.x87_instructions |= run.x87_instructions;
    for (const InputBlock &b : run.inputs) by_index[b.index].push_back({platform, &b});
  }
  for (const auto &[index, seen] : by_index) {
    std::vector<std::pair<std::string, InputBlock>> groups;  // rendered block without tag -> platforms
    std::vector<std::string> texts;
    for (const auto &[platform, block] : seen) {
      const std::string text = RenderBlock(*block);
      auto same = std::find(texts.begin(), texts.end(), text);
      if (same == texts.end()) {
        texts.push_back(text);
        groups.push_back({platform, *block});
      } else {
        groups[static_cast<size_t>(same - texts.begin())].first += "," + platform;
      }
    }
    // The tag is dropped only when every run has the input and all agree. If x86_64 differs at
    // index 4 while i386 and win32 agree, the result is "#4@x86_64" and "#4@i386,win32"; an input
    // seen on one platform alone keeps that platform's tag.
    const bool all = groups.size() == 1 && seen.size() == runs.size();
    for (auto &[platforms, block] : groups) {
      block.platforms = all ? "" : platforms;
      out.inputs.push_back(block);
    }
  }
  return out;
}

}  // namespace conformance
