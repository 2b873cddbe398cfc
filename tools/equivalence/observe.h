// The observation of a call in a side: the configuration it runs in (the x87 or the software path, the
// handler, the x87 state it starts from) and everything it shows beyond its arguments.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "equivalence.h"
#include "numerics_client.h"
#include "observation.h"
#include "recorder.h"

namespace equivalence {

using numerics_client::X87Start;

// x87 control words a call may meet: the default, 53- and 24-bit precision, each directed rounding.
inline constexpr uint16_t kControlWords[] = {0x037F, 0x027F, 0x007F, 0x077F, 0x0B7F, 0x0F7F, 0x033F};

// The configurations each input is called in; a null handler restores the library's default. The
// dirty configurations start from one of the x87 states a caller's own x87 work leaves (the patterns of
// numerics_client::StartX87) and run only with SideOptions::dirty_x87: the edge cases in each, every
// fourth random input in one of them in turn.
struct Config {
  const char *name;
  unsigned char real87;
  MathHandler handler;
  int dirty;  // 0: the clean state fninit leaves
};
inline const Config kConfigs[] = {
    {"x87/accept", 1, &numerics_client::ReplacingHandler, 0},
    {"x87/decline", 1, &numerics_client::DecliningHandler, 0},
    {"x87/default", 1, nullptr, 0},
    {"soft/accept", 0, &numerics_client::ReplacingHandler, 0},
    {"soft/decline", 0, &numerics_client::DecliningHandler, 0},
    {"soft/default", 0, nullptr, 0},
    {"x87/dirty1", 1, &numerics_client::ReplacingHandler, 1},
    {"x87/dirty2", 1, &numerics_client::ReplacingHandler, 2},
    {"x87/dirty3", 1, &numerics_client::ReplacingHandler, 3}};

// Where the text a call writes to standard error is read back: each platform's side has its own (the
// equivalence side maps an anonymous file, the conformance checker reads a file of its own).
class StderrCapture {
 public:
  virtual ~StderrCapture() = default;
  // The text written since the last call, and the capture emptied.
  virtual std::string Take() = 0;
};

// Where a record-mode call's line goes (the equivalence side prints it; null: standard output).
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Write(long index, const Config &config, Recorder &input, Recorder &observed) = 0;
};

class Side {
 public:
  Side(const SideOptions &options, numerics_client::LoadedLibrary &lib, StderrCapture &capture,
       RecordSink *sink = nullptr)
      : options_(options), lib_(lib), capture_(capture), sink_(sink) {}
  bool Start(std::string &error);
  // Binds the runtime hooks of the library's runtime, without Start's check of where it was loaded from.
  bool Bind(std::string &error) { return runtime_.Bind(lib_, error); }

  const SideOptions &options() const { return options_; }
  numerics_client::LoadedLibrary &lib() const { return lib_; }
  const numerics_client::RuntimeHooks &runtime() const { return runtime_; }
  RecordSink *sink() const { return sink_; }

  // Everything around one call: before it (configuration, errno, x87 state, runtime flags, standard
  // error emptied), the call, and after it the observations that do not belong to the arguments.
  // `condition_codes`: the export documents the x87 condition codes it leaves; they are compared too.
  template <class F>
  void Observe(const Config &config, X87Start x87, bool fill_cvt, bool condition_codes, CallState &state,
               Recorder &rec, F &&call) {
    runtime_.SetX87(config.real87 != 0);
    runtime_.SetHandler(config.handler);
    char *cvt = runtime_.cvt_buffer();
    if (fill_cvt) std::memset(cvt, kFillByte, CRUNTIME_CVT_BUFFER_SIZE);
    state.Add(cvt, CRUNTIME_CVT_BUFFER_SIZE, "cvt");
    const numerics_client::CallEffects e = numerics_client::ObserveCall(runtime_, x87, call);
    rec.Value("errno", e.error);
    rec.Value("cw", e.control);
    rec.Value("top", static_cast<uint16_t>(e.status & 0x3800));
    if (options_.status_word) rec.Value("flags", static_cast<uint16_t>(e.status & 0x7F));
    if (condition_codes) rec.Value("codes", static_cast<uint16_t>(e.status & numerics_client::kConditionCodes));
    rec.Value("raised", e.raised);
    rec.Text("stderr", capture_.Take());
    for (const numerics_client::HandlerRecord &h : e.records) {
      rec.Value("handler.type", h.record.type);
      rec.Value("handler.first", h.record.first_arg);
      rec.Value("handler.second", h.record.second_arg);
      rec.Value("handler.retval", h.record.retval);
      rec.Text("handler.name", h.name);
    }
    if (fill_cvt) {
      size_t n = CRUNTIME_CVT_BUFFER_SIZE;
      while (n > 0 && static_cast<unsigned char>(cvt[n - 1]) == kFillByte) --n;
      rec.Text("cvt", std::string(cvt, n));
    }
  }

 private:
  const SideOptions &options_;
  numerics_client::LoadedLibrary &lib_;
  StderrCapture &capture_;
  RecordSink *sink_;
  numerics_client::RuntimeHooks runtime_;
};

}  // namespace equivalence
