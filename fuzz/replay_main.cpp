// The replay driver: runs a fuzz target on inputs and prints digests of what every library call showed
// (fuzz_support.h): the results, the bytes written through pointers, errno after each call, and what the
// run wrote to standard error (the library's report lines), so that two builds compare on the same inputs.
//   replay_<name> FILE...          one line per input file, "<file name> <digest>" (fuzz/replay)
//   replay_<name> --list LIST      the same for the files named in LIST, one a line (a Win32 command line
//                                  holds at most 32767 characters)
//   replay_<name> --random COUNT --seed S [--first I] [--chunk N] [--size BYTES] [--text]
//                 [--only NAME,...] [--each]
//                                  COUNT seeded random inputs, numbered from I (default 0); one line per
//                                  chunk of N inputs (default 100000), "chunk <k> <first> <count> <digest>"
//                                  (the inputs' digests and then what the chunk wrote to standard error),
//                                  and at the end "inputs <count>" with, under --only, "<name> <count>" per
//                                  export. Input number i depends on S and i only, so any input can be run
//                                  again alone (--first i --random 1). --each prints "<i> <digest>" per input,
//                                  its standard error in its digest (slower under Wine).
//                                  --size: the input's length (default 64). --text: a decimal or hexadecimal
//                                  number text ended by a NUL and followed by random bytes, for the scanners.
//                                  --only: the target chooses its export by the 16-bit number after the
//                                  input's first byte (agree) and records the export's name first; the inputs
//                                  go round the named exports in turn.
//   replay_<name> --check-capture  what the capture gets of two report lines (see CheckCapture)
// FUZZ_REPLAY_TRACE=1 also writes every recorded piece to standard error, to find where two builds part.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "fuzz_support.h"
#include "test_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

#if defined(_WIN32)
int Dup(int fd) { return _dup(fd); }
int Dup2(int from, int to) { return _dup2(from, to); }
int Write(int fd, const void *p, unsigned n) { return _write(fd, p, n); }
// Reads at an offset of its own; writes to the file (opened to append) always go to its end.
long ReadAt(int fd, void *p, unsigned n, long long offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), p, n, &got, &at) ? static_cast<long>(got) : 0;
}
#else
int Dup(int fd) { return dup(fd); }
int Dup2(int from, int to) { return dup2(from, to); }
int Write(int fd, const void *p, unsigned n) { return static_cast<int>(write(fd, p, n)); }
long ReadAt(int fd, void *p, unsigned n, long long offset) {
  const ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
  return got > 0 ? static_cast<long>(got) : 0;
}
#endif

// Standard error goes to a temporary file for the whole run, and what each input's run wrote there joins
// its digest: the report lines the library writes to its C runtime's stderr (glibc's on Linux, msvcrt's
// on Win32, where the program shares that runtime and its descriptor table). On Win32 stderr stays in
// text mode, as a console program starts, and its "\r\n" line ends are read back as "\n". The driver's
// own messages and the trace go to the real stderr (trace()); a run that stops (a failed check, a lost
// library) has what it wrote copied there. (Descriptor 2 is redirected once: under Wine every
// redirection costs a round trip to the wineserver.)
class StderrCapture {
 public:
  StderrCapture() {
#if defined(_WIN32)
    // In the user's temporary folder (under Wine, inside the prefix); removed when the descriptor closes.
    char dir[MAX_PATH], name[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof dir, dir);
    if (n > 0 && n < sizeof dir && GetTempFileNameA(dir, "rpl", 0, name) != 0)
      file_ = _open(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_APPEND | _O_TEMPORARY,
                    _S_IREAD | _S_IWRITE);
#else
    FILE *f = std::tmpfile();
    file_ = f ? dup(fileno(f)) : -1;
    if (f) std::fclose(f);
#endif
    saved_ = Dup(2);
    if (file_ < 0 || saved_ < 0) {
      std::fprintf(stderr, "cannot capture standard error\n");
      std::exit(2);
    }
    trace_ = fdopen(Dup(saved_), "w");
    std::fflush(stderr);
    Dup2(file_, 2);
#if defined(_WIN32)
    _setmode(2, _O_TEXT);
#endif
    instance_ = this;
    std::signal(SIGABRT, OnAbort);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    Dup2(saved_, 2);
    std::fflush(trace_);
  }
  FILE *trace() const { return trace_; }
  // What was written since the last call.
  std::string Take() {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (long n; (n = ReadAt(file_, buffer, sizeof buffer, read_)) > 0; read_ += n)
      text.append(buffer, static_cast<size_t>(n));
#if defined(_WIN32)
    std::string folded;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) folded += text[i];
    text.swap(folded);
#endif
    return text;
  }

 private:
  static void OnAbort(int) {
    StderrCapture *c = instance_;
    std::fflush(c->trace_);
    const std::string text = c->Take();
    Dup2(c->saved_, 2);
    Write(2, text.data(), static_cast<unsigned>(text.size()));
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  static StderrCapture *instance_;
  int file_ = -1, saved_ = -1;
  long long read_ = 0;
  FILE *trace_ = nullptr;
};
StderrCapture *StderrCapture::instance_ = nullptr;

// Runs the target once on the bytes and returns the input's digest; with `own_stderr`, what the run wrote
// to standard error is part of it (otherwise the caller takes it later, for several runs at once).
uint64_t RunOne(StderrCapture &capture, const std::vector<uint8_t> &bytes, bool trace, bool own_stderr,
                std::string *first = nullptr) {
  fuzz::Digest &d = fuzz::CurrentDigest();
  d = fuzz::Digest{true, trace};
  d.trace_file = capture.trace();
  d.first = first;
  if (own_stderr) capture.Take();
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  if (own_stderr) {
    const std::string written = capture.Take();
    fuzz::Record(written.data(), written.size());
  }
  d.on = false;
  d.first = nullptr;
  return d.hash;
}

// splitmix64: the same numbers on every target.
uint64_t Mix(uint64_t x) { return numerics_test::SplitMix64Of(x); }

class Random {
 public:
  Random(uint64_t seed, uint64_t index) : state_(Mix(seed) ^ Mix(index ^ 0x5851F42D4C957F2Dull)) {}
  uint64_t Next() { return Mix(state_++); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }

 private:
  uint64_t state_;
};

// A number text as the scanners meet it: blanks, a sign, digits with a point, an exponent, now and then
// a hexadecimal form, an infinity or NaN word, or a stray character; then the NUL.
std::string NumberText(Random &r) {
  static const char *const kWords[] = {"inf", "INF", "infinity", "nan", "NaN", "nan(123)", "NAN(", "0x", "."};
  std::string t;
  while (r.Below(8) == 0) t += " \t\n"[r.Below(3)];
  if (r.Below(3) == 0) t += "+-"[r.Below(2)];
  if (r.Below(16) == 0) {
    t += kWords[r.Below(sizeof kWords / sizeof *kWords)];
  } else {
    const bool hex = r.Below(8) == 0;
    const char *digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    const unsigned radix = hex ? 22 : 10;
    if (hex) t += r.Below(2) ? "0x" : "0X";
    // Lengths up to a few hundred digits, mostly short; leading zeros now and then.
    const unsigned kind = r.Below(8);
    const unsigned before = kind < 5 ? r.Below(20) : kind < 7 ? r.Below(60) : r.Below(400);
    if (r.Below(6) == 0) t.append(r.Below(30), '0');
    for (unsigned i = 0; i < before; ++i) t += digits[r.Below(radix)];
    if (r.Below(2)) {
      t += '.';
      const unsigned after = r.Below(4) ? r.Below(25) : r.Below(400);
      for (unsigned i = 0; i < after; ++i) t += digits[r.Below(radix)];
    }
    if (r.Below(3)) {
      t += hex ? "pP"[r.Below(2)] : "eE"[r.Below(2)];
      if (r.Below(2)) t += "+-"[r.Below(2)];
      const unsigned kinds = r.Below(8);
      // (64 bits on every target, so that the texts are the same everywhere.)
      const unsigned long long e = kinds < 4 ? r.Below(400) : kinds < 6 ? r.Below(5000)
                                 : kinds < 7 ? r.Next() % 100000 : r.Next();
      t += std::to_string(e);
    }
  }
  if (r.Below(8) == 0) t += static_cast<char>(r.Below(255) + 1);
  return t;
}

std::vector<uint8_t> RandomInput(uint64_t seed, uint64_t index, size_t size, bool text) {
  Random r(seed, index);
  std::vector<uint8_t> bytes;
  if (text) {
    const std::string t = NumberText(r);
    bytes.assign(t.begin(), t.end());
    bytes.push_back(0);
  }
  const size_t total = bytes.size() + size;
  while (bytes.size() < total) bytes.push_back(static_cast<uint8_t>(r.Next()));
  return bytes;
}

int Usage(FILE *out) {
  std::fprintf(out,
               "usage: replay FILE...\n"
               "       replay --random COUNT --seed S [--first I] [--chunk N] [--size BYTES] [--text]"
               " [--only NAME,...] [--each]\n");
  return 2;
}

int RandomMode(int argc, char **argv, StderrCapture &capture, bool trace) {
  uint64_t count = 0, seed = 0, first = 0, chunk = 100000;
  size_t size = 64;
  bool text = false, each = false, seeded = false;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--random" && has_value) {
      count = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--seed" && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 0);
      seeded = true;
    } else if (a == "--first" && has_value) {
      first = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--chunk" && has_value) {
      chunk = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--size" && has_value) {
      size = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--only" && has_value) {
      std::string list = argv[++i];
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) only.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (a == "--text") {
      text = true;
    } else if (a == "--each") {
      each = true;
    } else {
      return Usage(capture.trace());
    }
  }
  if (!seeded || chunk == 0 || (!only.empty() && size < 3)) return Usage(capture.trace());

  // Under --only: which 16-bit selectors choose which export. The target takes the selector modulo its
  // number of entries, so the names repeat with that period; each name's first selector is kept.
  std::vector<uint16_t> selectors;
  std::vector<std::string> selected_names;
  if (!only.empty()) {
    std::map<std::string, uint16_t> by_name;
    std::string first_name;
    for (unsigned s = 0; s < 65536; ++s) {
      std::vector<uint8_t> probe = RandomInput(seed, 0, size, false);
      probe[1] = static_cast<uint8_t>(s);
      probe[2] = static_cast<uint8_t>(s >> 8);
      std::string name;
      RunOne(capture, probe, false, true, &name);
      if (s > 0 && name == first_name) break;
      if (s == 0) first_name = name;
      by_name.emplace(name, static_cast<uint16_t>(s));
    }
    for (const std::string &n : only) {
      const auto it = by_name.find(n);
      if (it == by_name.end()) {
        std::fprintf(capture.trace(), "--only %s: the target chooses no export of that name\n", n.c_str());
        return 2;
      }
      selectors.push_back(it->second);
      selected_names.push_back(n);
    }
  }

  std::vector<uint64_t> per_export(selectors.size(), 0);
  uint64_t chunk_hash = 0, in_chunk = 0, chunk_first = first;
  for (uint64_t n = 0; n < count; ++n) {
    const uint64_t index = first + n;
    std::vector<uint8_t> bytes = RandomInput(seed, index, size, text);
    if (!selectors.empty()) {
      const size_t k = static_cast<size_t>(index % selectors.size());
      bytes[1] = static_cast<uint8_t>(selectors[k]);
      bytes[2] = static_cast<uint8_t>(selectors[k] >> 8);
      ++per_export[k];
    }
    const uint64_t h = RunOne(capture, bytes, trace, each);
    if (each) std::printf("%llu %016llx\n", static_cast<unsigned long long>(index), static_cast<unsigned long long>(h));
    for (int b = 0; b < 8; ++b) chunk_hash = (chunk_hash ^ ((h >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
    if (++in_chunk == chunk || n + 1 == count) {
      if (!each) {  // the chunk's report lines, in order
        const std::string written = capture.Take();
        for (char c : written) chunk_hash = (chunk_hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
      }
      std::printf("chunk %llu %llu %llu %016llx\n", static_cast<unsigned long long>((chunk_first - first) / chunk),
                  static_cast<unsigned long long>(chunk_first), static_cast<unsigned long long>(in_chunk),
                  static_cast<unsigned long long>(chunk_hash));
      std::fflush(stdout);
      chunk_hash = 0;
      in_chunk = 0;
      chunk_first = index + 1;
    }
  }
  std::printf("inputs %llu\n", static_cast<unsigned long long>(count));
  for (size_t k = 0; k < selectors.size(); ++k)
    std::printf("%s %llu\n", selected_names[k].c_str(), static_cast<unsigned long long>(per_export[k]));
  return 0;
}

// The capture itself: sqrt(-1) and log(0) through the library with its own handler write their report
// lines to the C runtime's stderr; prints what was captured, with "\n" for each line end.
int CheckCapture(StderrCapture &capture) {
  static const auto sqrt = fuzz::Fn<double(double)>("sqrt");
  static const auto log = fuzz::Fn<double(double)>("log");
  capture.Take();
  sqrt(-1.0);
  log(0.0);
  const std::string text = capture.Take();
  std::string shown;
  for (char c : text) shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  std::printf("captured %s\n", shown.c_str());
  return text.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
  StderrCapture capture;
  const bool trace = std::getenv("FUZZ_REPLAY_TRACE") != nullptr;
  if (argc == 2 && std::strcmp(argv[1], "--check-capture") == 0) return CheckCapture(capture);
  std::vector<std::string> paths;
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
    std::ifstream list(argv[2]);
    if (!list) {
      std::fprintf(capture.trace(), "cannot read %s\n", argv[2]);
      return 2;
    }
    for (std::string line; std::getline(list, line);)
      if (!line.empty()) paths.push_back(line);
  } else if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    return RandomMode(argc, argv, capture, trace);
  } else {
    paths.assign(argv + 1, argv + argc);
  }
  for (const std::string &path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(capture.trace(), "cannot read %s\n", path.c_str());
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint64_t h = RunOne(capture, bytes, trace, true);
    std::printf("%s %016llx\n", path.substr(path.find_last_of("/\\") + 1).c_str(), static_cast<unsigned long long>(h));
  }
  return 0;
}
