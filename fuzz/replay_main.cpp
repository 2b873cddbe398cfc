// The replay driver: runs a fuzz target on input files and prints digests of what every library call showed
// (fuzz_support.h): the results, the bytes written through pointers, errno after each call, and what the
// run wrote to standard error (the library's report lines), so that two builds compare on the same inputs.
//   replay_<name> FILE...          one line per input file, "<file name> <digest>" (fuzz/replay)
//   replay_<name> --list LIST      the same for the files named in LIST, one a line (a Win32 command line
//                                  holds at most 32767 characters)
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

#if defined(_WIN32)
int Dup(int fd) { return _dup(fd); }
int Dup2(int from, int to) { return _dup2(from, to); }
long Seek(int fd, long offset, int whence) { return _lseek(fd, offset, whence); }
int Read(int fd, void *p, unsigned n) { return _read(fd, p, n); }
int Write(int fd, const void *p, unsigned n) { return _write(fd, p, n); }
#else
int Dup(int fd) { return dup(fd); }
int Dup2(int from, int to) { return dup2(from, to); }
long Seek(int fd, long offset, int whence) { return lseek(fd, offset, whence); }
int Read(int fd, void *p, unsigned n) { return static_cast<int>(read(fd, p, n)); }
int Write(int fd, const void *p, unsigned n) { return static_cast<int>(write(fd, p, n)); }
#endif

// Standard error, while a target runs, goes to a temporary file, and what the run wrote there joins the
// input's digest: the report lines the library writes to its C runtime's stderr (glibc's on Linux,
// msvcrt's on Win32, where the program shares that runtime and its descriptor table). On Win32 stderr
// stays in text mode, as a console program starts, and its "\r\n" line ends are read back as "\n".
// A run that stops (a failed check, a lost library) has its message copied to the real stderr.
class StderrCapture {
 public:
  StderrCapture() {
#if defined(_WIN32)
    // In the user's temporary folder (under Wine, inside the prefix); removed when the descriptor closes.
    char dir[MAX_PATH], name[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof dir, dir);
    if (n > 0 && n < sizeof dir && GetTempFileNameA(dir, "rpl", 0, name) != 0)
      file_ = _open(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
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
    instance_ = this;
    std::signal(SIGABRT, OnAbort);
  }
  FILE *trace() const { return trace_; }
  void Begin() {
    std::fflush(stderr);
    start_ = Seek(file_, 0, SEEK_END);
    Dup2(file_, 2);
#if defined(_WIN32)
    _setmode(2, _O_TEXT);
#endif
  }
  std::string End() {
    std::fflush(stderr);
    Dup2(saved_, 2);
    std::string text = Since(start_);
#if defined(_WIN32)
    std::string folded;
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) folded += text[i];
    text.swap(folded);
#endif
    return text;
  }

 private:
  std::string Since(long start) const {
    std::string text;
    const long end = Seek(file_, 0, SEEK_END);
    if (start < 0 || end < start) return text;
    Seek(file_, start, SEEK_SET);
    char buffer[4096];
    int n;
    while (static_cast<long>(text.size()) < end - start && (n = Read(file_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
    Seek(file_, 0, SEEK_END);
    return text;
  }
  static void OnAbort(int) {
    StderrCapture *c = instance_;
    Dup2(c->saved_, 2);
    const std::string text = c->Since(c->start_);
    Write(2, text.data(), static_cast<unsigned>(text.size()));
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  static StderrCapture *instance_;
  int file_ = -1, saved_ = -1;
  long start_ = 0;
  FILE *trace_ = nullptr;
};
StderrCapture *StderrCapture::instance_ = nullptr;

// Runs the target once on the bytes and returns the input's digest.
uint64_t RunOne(StderrCapture &capture, const std::vector<uint8_t> &bytes, bool trace) {
  fuzz::Digest &d = fuzz::CurrentDigest();
  d = fuzz::Digest{true, trace};
  d.trace_file = capture.trace();
  capture.Begin();
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  const std::string written = capture.End();
  fuzz::Record(written.data(), written.size());
  d.on = false;
  return d.hash;
}

// The capture itself: sqrt(-1) and log(0) through the library with its own handler write their report
// lines to the C runtime's stderr; prints what was captured, with "\n" for each line end.
int CheckCapture(StderrCapture &capture) {
  static const auto sqrt = fuzz::Fn<double(double)>("sqrt");
  static const auto log = fuzz::Fn<double(double)>("log");
  capture.Begin();
  sqrt(-1.0);
  log(0.0);
  const std::string text = capture.End();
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
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    for (std::string line; std::getline(list, line);)
      if (!line.empty()) paths.push_back(line);
  } else {
    paths.assign(argv + 1, argv + argc);
  }
  for (const std::string &path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint64_t h = RunOne(capture, bytes, trace);
    std::printf("%s %016llx\n", path.substr(path.find_last_of("/\\") + 1).c_str(), static_cast<unsigned long long>(h));
  }
  return 0;
}
