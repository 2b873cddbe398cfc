// The calls of the conformance vectors, made on one implementation folder.
//
// Method: both builds are loaded into this one process (each brings its own runtime stand-in, whose
// hooks are bound as the equivalence tool binds them), and each export runs through the equivalence
// tool's kind for its signature in record mode, so that its inputs, configurations and recorded fields
// are exactly that tool's: the edge plan first, then `random_inputs` seeded random inputs, six
// configurations each (x87 and software path, accepting, declining and default handler), from a clean
// x87 state. A record sink takes each call's record instead of standard output; the observation is
// compacted and the twelve calls of an input (two builds) grouped by outcome.
//
// Standard error: the library writes its report lines to its C runtime's stderr. On Linux descriptor 2
// becomes an anonymous file mapped into memory, read without a system call when nothing was written; on
// Win32 msvcrt's stderr (which the library and this program share) is fully buffered in a buffer of
// ours and each call's text is taken from that buffer, before the text mode's "\r\n" (the library's
// text is what the vectors hold); descriptor 2 goes to a temporary file meanwhile.
//
// Returned addresses outside the caller's areas are named by the export they equal in either build
// ("sym:__cnvs2d+0", "sym:__cnvs2d_+0"), the same text dladdr gives, on every platform.
#include "run.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "equivalence.h"
#include "kinds.h"
#include "observe.h"
#if !defined(_WIN32)
#include "mapped_stderr.h"
#endif

namespace conformance {

using numerics_client::Build;
using numerics_client::ExportInfo;
using numerics_client::LoadedLibrary;

namespace {

#if defined(_WIN32)
class FileStderr : public equivalence::StderrCapture {
 public:
  static constexpr size_t kSize = 1 << 20;
  bool Open() {
    char dir[MAX_PATH], name[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir || GetTempFileNameA(dir, "cnf", 0, name) == 0) return false;
    file_ = _open(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_APPEND | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    saved_ = _dup(2);
    if (file_ < 0 || saved_ < 0) return false;
    std::fflush(stderr);
    _dup2(file_, 2);
    _setmode(2, _O_TEXT);
    // The library writes its lines with fputs to msvcrt's stderr, which this program shares: fully
    // buffered in a buffer of ours, a call's text is read from the stream's buffer, with no system call
    // (under Wine each read of the file is a round trip to the wineserver: 2.5 minutes for the vectors
    // instead of seconds). A call's few report lines never fill it; without a buffer (setvbuf refused)
    // the file is read after each call.
    buffer_ = static_cast<char *>(std::malloc(kSize));
    return buffer_ && setvbuf(stderr, buffer_, _IOFBF, kSize) == 0;
  }
  std::string Take() override {
    FILE *f = stderr;
    std::string text;
    if (f->_base && f->_ptr > f->_base) {
      text.assign(f->_base, static_cast<size_t>(f->_ptr - f->_base));
      f->_ptr = f->_base;
      f->_cnt = f->_bufsiz;
    }
    if (f->_base == nullptr) {
      std::fflush(f);
      std::string rest;
      char chunk[4096];
      for (;;) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(read_);
        at.OffsetHigh = static_cast<DWORD>(read_ >> 32);
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(file_)), chunk, sizeof chunk, &got, &at) || got == 0) break;
        rest.append(chunk, got);
        read_ += got;
      }
      for (size_t i = 0; i < rest.size(); ++i)
        if (!(rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')) text += rest[i];
    }
    return text;
  }
  void Complain(const std::string &text) {
    if (saved_ >= 0) _write(saved_, text.data(), static_cast<unsigned>(text.size()));
  }

 private:
  int file_ = -1, saved_ = -1;
  long long read_ = 0;
  char *buffer_ = nullptr;
};
using PlatformStderr = FileStderr;
#else
class PlatformStderr : public equivalence::MappedStderr {
 public:
  bool Open() { return MappedStderr::Open("conformance-stderr"); }
};
#endif

// Collects the records of one build's run of an export: per input its description and each
// configuration's compacted observation.
class Collector : public equivalence::RecordSink {
 public:
  struct Input {
    std::string description;
    std::vector<std::string> per_call = std::vector<std::string>(kCallsPerInput);
  };
  std::map<long, Input> inputs;
  int build = 0;
  void Write(long index, const equivalence::Config &config, equivalence::Recorder &input,
             equivalence::Recorder &observed) override {
    const int c = static_cast<int>(&config - equivalence::kConfigs);
    Input &in = inputs[index];
    std::string description = input.TakeText();
    if (in.description.empty()) in.description = description;
    else if (in.description != description) in.description += " | differs in " + CallName(CallBit(build, c)) + ": " + description;
    in.per_call[static_cast<size_t>(CallBit(build, c))] = CompactObservation(description, observed.TakeText());
  }
};

}  // namespace

struct Implementation::State {
  std::string dir;
  std::unique_ptr<LoadedLibrary> libs[2];
  PlatformStderr capture;
};

namespace {
Implementation::State *g_state = nullptr;

// The export a returned address equals, in either build.
std::string NameExport(const void *p) {
  if (!g_state) return "";
  for (int b = 0; b < 2; ++b)
    for (const ExportInfo &e : numerics_client::AllExports())
      if (g_state->libs[b]->Address(e) == p)
        return "sym:" + numerics_client::SymbolName(g_state->libs[b]->build(), e) + "+0";
  return "";
}
}  // namespace

Implementation::Implementation(const std::string &dir) : state_(new State) {
  state_->dir = dir;
  for (int b = 0; b < 2; ++b) {
    const Build build = b == 0 ? Build::Stk : Build::Reg;
#if !defined(_WIN32)
    // The runtime beside the library first, so that a folder outside the loader's search path (a package
    // unpacked into a temporary root) gives its own runtime, not another.
    const std::string runtime = dir + "/libcruntime_" + numerics_client::BuildName(build) + ".so.1";
    if (access(runtime.c_str(), F_OK) == 0) dlopen(runtime.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    state_->libs[b] = std::make_unique<LoadedLibrary>(build, dir);
    if (!state_->libs[b]->handle()) {
      error_ = "cannot load " + state_->libs[b]->path() + ": " + state_->libs[b]->error();
      return;
    }
  }
  if (!state_->capture.Open()) {
    error_ = "cannot capture standard error";
    return;
  }
  g_state = state_.get();
  equivalence::CurrentSymbolNamer() = &NameExport;
}

Implementation::~Implementation() {
  if (g_state == state_.get()) g_state = nullptr;
}

void Implementation::Complain(const std::string &text) { state_->capture.Complain(text); }

bool Implementation::Run(const std::string &name, const std::string &signature, const RunSettings &settings,
                         ExportVectors &out, std::string &why) {
  const ExportInfo *info = numerics_client::FindExport(name);
  if (!info) {
    why = "not an export of this checker's list";
    return false;
  }
  out = ExportVectors{};
  out.name = name;
  out.signature = signature;
  if (info->data) {
    out.data = true;
    std::vector<std::string> per_call(kCallsPerInput);
    for (int b = 0; b < 2; ++b) {
      const void *address = state_->libs[b]->Address(*info);
      if (!address) {
        why = "not found in " + state_->libs[b]->path();
        return false;
      }
      equivalence::Recorder rec(true);
      rec.Bytes("value", address, std::strcmp(info->signature, "float") == 0 ? sizeof(float) : sizeof(double));
      const std::string text = rec.TakeText();
      for (int c = 0; c < 6; ++c) per_call[static_cast<size_t>(CallBit(b, c))] = text;
    }
    out.inputs.push_back(GroupCalls(0, "value", per_call));
    return true;
  }
  if (signature != info->signature) {
    why = "the vectors' signature " + signature + " is not this checker's " + info->signature;
    return false;
  }
  std::unique_ptr<equivalence::Kind> kind = equivalence::KindForSignature(signature);
  if (!kind) {
    why = "no input kind for the signature " + signature;
    return false;
  }
  if (const char *not_called = kind->NotCalled()) {
    out.notes.push_back(std::string("not called: ") + not_called);
    return true;
  }
  Collector collector;
  for (int b = 0; b < 2; ++b) {
    LoadedLibrary &lib = *state_->libs[b];
    void *address = lib.Address(*info);
    if (!address) {
      why = "not found in " + lib.path();
      return false;
    }
    equivalence::SideOptions options;
    options.lib_dir = state_->dir;
    options.build = b == 0 ? "stk" : "reg";
    options.seed = settings.seed;
    options.inputs = settings.random_inputs;
    options.records = true;
    equivalence::Side side(options, lib, state_->capture, &collector);
    std::string error;
    if (!side.Bind(error)) {
      why = error;
      return false;
    }
    collector.build = b;
    equivalence::Recorder digest(false);
    long calls = 0;
    kind->Run(side, *info, numerics_client::UsesRegparm(lib.build(), *info), address, digest, calls);
  }
  for (auto &[index, input] : collector.inputs) out.inputs.push_back(GroupCalls(index, input.description, input.per_call));
  return true;
}

bool IsX87KernelName(const std::string &name) {
  return name == "__sin87" || name == "__cos87" || name == "__tan87" || name == "__atan87" || name == "__exp87" ||
         name == "__log87";
}

// The paths of these exports differ where no transcendental instruction is involved. The status word readers give the x87's status word on the x87 path and 0 on the software path: the
// difference is the x87's state, which the architecture defines, not an instruction's result.
// So do the square roots and moduli, whose x87 path is FSQRT alone: correctly rounded on every x87, and
// different from the software path only where that path is specified otherwise (a zero upper half).
bool IsX87StateName(const std::string &name) {
  static const char *const names[] = {"_status87", "_clear87", "sqrt", "IF@SQRT", "IF@DSQRT", "hypot", "cabs",
                                      "IF@CDABS", "IF@CDSQRT"};
  for (const char *n : names)
    if (name == n) return true;
  return false;
}

}  // namespace conformance
