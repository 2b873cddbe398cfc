// The kinds: how the inputs of an export are made, called and recorded, one per function type. Each
// export's kind is derived from its type in the generated export table (kinds.cpp); the edge cases of a
// kind follow a plan that lets every operand meet every one of its edge values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "generators.h"
#include "observe.h"

namespace equivalence {

// The edge inputs of a kind: per input, the edge index of each operand. When the product of the edge
// counts is at most kEdgeCap it is the whole product; otherwise each operand's edge values are swept
// while the others take their representatives, then each pair of operands meets in its product (evenly
// thinned to share what is left of kEdgeCap), then the whole product, thinned likewise.
constexpr long kEdgeCap = 4096;
struct EdgePlan {
  std::vector<int> counts;               // the edge values of each operand
  std::vector<std::vector<int>> inputs;  // each input's edge index per operand
};
EdgePlan PlanEdges(const std::vector<int> &counts, const std::vector<std::vector<int>> &representatives);
// What the plan covers, in words: per operand the edge values met, per pair of operands the pairs met,
// and the share of the whole product.
std::string DescribeCoverage(const EdgePlan &plan);

class Kind {
 public:
  virtual ~Kind() = default;
  // Runs the selected inputs of the export at `address` through every configuration.
  virtual void Run(Side &side, const numerics_client::ExportInfo &info, bool regparm, void *address,
                   Recorder &digest, long &calls) = 0;
  virtual const EdgePlan &Plan() = 0;
  // Not null: the export is not called, for this reason.
  virtual const char *NotCalled() const { return nullptr; }
  bool condition_codes = false;  // the x87 condition codes after the call are compared
};

void WriteRecord(long index, const Config &config, Recorder &input, Recorder &observed);

// The kind of a function export R(G::P...).
template <class R, class... G>
class FunctionKind : public Kind {
 public:
  explicit FunctionKind(bool fill_cvt = false) : fill_cvt_(fill_cvt) {}

  const EdgePlan &Plan() override {
    if (plan_.counts.empty()) {
      plan_ = PlanEdges({G::Edges()...}, {Representatives<G>()...});
      if (plan_.counts.empty()) plan_.inputs.assign(1, {});  // no arguments: one input
    }
    return plan_;
  }

  void Run(Side &side, const numerics_client::ExportInfo &info, bool regparm, void *address, Recorder &digest,
           long &calls) override {
    const SideOptions &o = side.options();
    numerics_client::Function<R(typename G::P...)> fn(address, regparm);
    std::tuple<G...> args;
    const long edge_count = static_cast<long>(Plan().inputs.size());
    const uint64_t export_seed = o.seed ^ HashText(info.name);
    const bool fault = ("," + o.fault + ",").find("," + std::string(info.name) + ",") != std::string::npos;
    // Input indexes: the edge cases 0 .. edge_count - 1, then the random inputs; each input's numbers come
    // from its index alone, so that any range of inputs can run on its own.
    const long begin = o.first == 0 ? 0 : edge_count + o.first, end = edge_count + o.first + o.inputs;
    for (long index = begin; index < end; ++index) {
      Rng rng(export_seed + static_cast<uint64_t>(index) * 0xD1B54A32D192ED03ull);
      InputContext ctx;
      X87Start x87;
      if (index < edge_count) {
        const std::vector<int> &edge = plan_.inputs[static_cast<size_t>(index)];
        size_t i = 0;
        std::apply([&](auto &...g) { (g.Edge(edge[i++], ctx), ...); }, args);
      } else {
        std::apply([&](auto &...g) { (g.Random(rng, ctx), ...); }, args);
        if (rng.Chance(20)) x87.cw = kControlWords[rng.Range(1, 6)];
        if (rng.Chance(20)) x87.flags = static_cast<uint16_t>(rng.Range(1, 0x3F));
      }
      // The dirty states: each for an edge case, one in turn for every fourth random input.
      const int dirty = !o.dirty_x87                          ? 0
                        : index < edge_count                  ? -1
                        : (index - edge_count) % 4 == 0 ? 1 + static_cast<int>((index - edge_count) / 4 % 3)
                                                              : 0;
      for (const Config &config : kConfigs) {
        if (config.dirty && !(dirty == -1 || dirty == config.dirty)) continue;
        X87Start start = x87;
        start.dirty = config.dirty;
        CallState state;
        Recorder text(true);
        Recorder &rec = o.records ? text : digest;
        std::apply([&](auto &...g) { (g.Prepare(state), ...); }, args);
        if constexpr (std::is_void_v<R>) {
          side.Observe(config, start, fill_cvt_, condition_codes, state, rec,
                       [&] { std::apply([&](auto &...g) { fn(g.Arg()...); }, args); });
        } else {
          R result{};
          side.Observe(config, start, fill_cvt_, condition_codes, state, rec,
                       [&] { result = std::apply([&](auto &...g) { return fn(g.Arg()...); }, args); });
          RecordResult(rec, state, result);
        }
        std::apply([&](auto &...g) { (g.Record(rec), ...); }, args);
        if constexpr (sizeof...(G) > 0) {
          // The tool's own test (--inject-fault): a difference wherever the last operand is an infinity.
          if (fault && std::get<sizeof...(G) - 1>(args).LastPartInfinite()) rec.Value("fault", 1);
        }
        ++calls;
        if (o.records) {
          Recorder input(true);
          std::apply([&](auto &...g) { (g.Describe(input), ...); }, args);
          input.Value("cw", start.cw);
          if (start.flags) input.Value("flags", start.flags);
          if (start.dirty) input.Value("dirty", start.dirty);
          if (side.sink()) side.sink()->Write(index, config, input, text);
          else WriteRecord(index, config, input, text);
        }
      }
    }
  }

 private:
  bool fill_cvt_;
  EdgePlan plan_;
};

template <class R>
void RecordResult(Recorder &rec, const CallState &state, const R &r) {
  if constexpr (std::is_pointer_v<R>) {
    rec.Text("result", state.Where(reinterpret_cast<const void *>(r)));
  } else {
    RecordValue(rec, "result", r);
  }
}

// An export that is not called, with the reason.
class NotCalledKind : public Kind {
 public:
  explicit NotCalledKind(const char *why) : why_(why) {}
  void Run(Side &, const numerics_client::ExportInfo &, bool, void *, Recorder &, long &) override {}
  const EdgePlan &Plan() override { return plan_; }
  const char *NotCalled() const override { return why_; }

 private:
  const char *why_;
  EdgePlan plan_;
};

// The kind of the export list's signature `signature` (as this revision's export table has it), or null.
std::unique_ptr<Kind> KindForSignature(const std::string &signature);
// The signatures of this revision's export table, each once, in table order.
std::vector<std::string> KindSignatures();

// The runtime's services a side calls besides the exports (the runtime is part of what a speed-up may
// change): name, signature, kind.
struct RuntimeService {
  const char *name;
  const char *signature;
  std::unique_ptr<Kind> (*make)();
};
const std::vector<RuntimeService> &RuntimeServices();

}  // namespace equivalence
