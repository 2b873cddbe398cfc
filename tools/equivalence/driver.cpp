// The driver of an equivalence run: both sides of every (build, export) pair in processes of their own,
// digests compared, and for an export whose digests differ the first input whose records differ.
#include "driver.h"
#include "kinds.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "equivalence.h"
#include "numerics_client.h"

// Passed to posix_spawn, so that a side inherits the driver's environment.
extern char **environ;

namespace equivalence {
namespace {

// A side process with its standard output on a pipe.
class Child {
 public:
  // If the pipe cannot be made, pid_ stays -1 and out_ null, so Line ends at once and Finish gives
  // an empty status. If only the spawn fails, the pipe reads as ended once the write end is
  // closed. Either way Run reports a side that printed no result.
  explicit Child(const std::vector<std::string> &args) {
    int fds[2];
    // Several driver threads spawn at the same time. Without close-on-exec another thread's side
    // could inherit this write end and hold the pipe open after this side has exited. The copy
    // that dup2 makes as descriptor 1 does not carry the flag, so the side keeps its output.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // The sides run this very program (/proc/self/exe), even when a rebuild replaces its file meanwhile.
    if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own copy of the write end must go, or getc would wait forever instead of seeing
    // the end of the output.
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Child() { Finish(); }
  // The next line without its newline; false at the end.
  bool Line(std::string &line) {
    line.clear();
    if (!out_) return false;
    int c;
    while ((c = getc(out_)) != EOF && c != '\n') line += static_cast<char>(c);
    // An empty line in the middle still counts as a line, and so does a last line that has no
    // newline.
    return c != EOF || !line.empty();
  }
  void Kill() {
    // The guard matters: kill with a pid of -1 would signal every process this user may signal.
    // The killed side is still reaped by Finish.
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  // The exit status in words, empty for a normal exit with status 0.
  std::string Finish() {
    // The read end is closed before the wait, so that a side still writing gets a broken pipe
    // rather than blocking on a full one while the driver waits for it.
    if (out_) {
      fclose(out_);
      out_ = nullptr;
    }
    if (pid_ <= 0) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the side as reaped: a second call, such as the destructor's, returns the stored status
    // and does not wait again.
    pid_ = -1;
    if (WIFSIGNALED(status)) status_ = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0) status_ = "exit status " + std::to_string(WEXITSTATUS(status));
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE *out_ = nullptr;
  std::string status_;
};

// An empty field between two separators is kept but one at the end is dropped: "a,,b" split at
// commas gives three fields, "a," gives one, and an empty line none.
std::vector<std::string> Split(const std::string &line, char sep) {
  std::vector<std::string> fields;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, sep)) fields.push_back(f);
  return fields;
}

// Collect fills this by position, so the order of the members matters.
struct SideResult {
  std::string kind;  // "E", "S", "F", or "" when the side printed nothing
  std::string signature, calls, digest, reason;
  std::string failure;  // abnormal end
};

// One range of one export in one build. Run sets exactly one of the four flags, and report stays
// empty when the range compared equal.
struct Job {
  std::string build, name;
  long first, count;  // the range of random inputs
  std::string report;  // what the driver prints for this job
  bool differs = false, failed = false, skipped = false, compared = false;
  double seconds = 0;
  long calls = 0;
};

// Holds nothing but a reference to the options, which must outlive it, and Run is const, so the
// worker threads share one instance without a lock.
class Driver {
 public:
  explicit Driver(const DriverOptions &o) : o_(o) {}

  // Both sides get the same build, range and seed, so they draw the same inputs; the library
  // folder, the export list and the fault are what may differ.
  std::vector<std::string> SideArgs(bool reference, const Job &job, bool records) const {
    std::vector<std::string> a = {o_.self, "side", "--lib", reference ? o_.reference : o_.candidate, "--build",
                                  job.build, "--only", job.name, "--first", std::to_string(job.first), "--inputs",
                                  std::to_string(job.count), "--seed", std::to_string(o_.seed)};
    const std::string &exports = reference ? o_.reference_exports : o_.candidate_exports;
    if (!exports.empty()) a.insert(a.end(), {"--exports", exports});
    if (records) a.push_back("--records");
    if (o_.status_word) a.push_back("--status-word");
    if (o_.dirty_x87) a.push_back("--dirty-x87");
    // Given to one side only, so that an injected fault shows up as a difference.
    if (!reference && !o_.fault.empty()) a.insert(a.end(), {"--inject-fault", o_.fault});
    return a;
  }

  // Reads to the end before asking for the exit status. Lines of another kind or with too few
  // fields are ignored, and of several result lines the last one counts.
  static SideResult Collect(Child &child) {
    SideResult r;
    std::string line;
    while (child.Line(line)) {
      std::vector<std::string> f = Split(line, '\t');
      if (f.empty()) continue;
      if (f[0] == "E" && f.size() >= 5) r = {"E", f[2], f[3], f[4], "", ""};
      else if (f[0] == "S" && f.size() >= 4) r = {"S", f[2], "", "", f[3], ""};
      else if (f[0] == "F" && f.size() >= 2) r = {"F", "", "", "", f[1], ""};
    }
    r.failure = child.Finish();
    return r;
  }

  // Both sides are started before either is read, so they run in parallel. The verdict is taken in
  // a fixed order: failure, skip, signature, then calls and digest.
  void Run(Job &job) const {
    const auto start = std::chrono::steady_clock::now();
    const std::string what = job.name + " (" + job.build + ")";
    Child ref(SideArgs(true, job, false));
    Child cand(SideArgs(false, job, false));
    const SideResult a = Collect(ref), b = Collect(cand);
    // The side's own reason comes first: a side that prints an F line also exits with 2, and "exit
    // status 2" would say less.
    auto failed = [&](const char *side, const SideResult &r) {
      if (r.kind == "F") return std::string(side) + " side failed: " + r.reason;
      if (!r.failure.empty()) return std::string(side) + " side " + r.failure;
      if (r.kind.empty()) return std::string(side) + " side printed no result";
      return std::string();
    };
    const std::string fa = failed("reference", a), fb = failed("candidate", b);
    if (!fa.empty() || !fb.empty()) {
      job.failed = true;
      job.report = "FAIL " + what + ": " + fa + (fa.empty() || fb.empty() ? "" : "; ") + fb + "\n";
    } else if (a.kind == "S" || b.kind == "S") {
      job.skipped = true;
      job.report = "SKIP " + what + ": ";
      if (a.kind == "S" && b.kind == "S" && a.reason == b.reason) job.report += a.reason;
      else if (a.kind == "S") job.report += "reference: " + a.reason;
      else job.report += "candidate: " + b.reason;
      job.report += "\n";
    } else if (a.signature != b.signature) {
      // With different signatures the two sides were called with different arguments, so their
      // digests say nothing about each other.
      job.skipped = true;
      job.report = "SKIP " + what + ": the signature differs (reference " + a.signature + ", candidate " +
                   b.signature + "), not compared\n";
    } else if (a.calls != b.calls || a.digest != b.digest) {
      job.differs = true;
      job.report = "DIFF " + what + ": " + FirstDifference(job);
    } else {
      job.compared = true;
      job.calls = std::stol(a.calls);
    }
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Reruns the export on both sides in record mode and describes the first record that differs.
  std::string FirstDifference(const Job &job) const {
    // Fresh processes: the first pair wrote only digests.
    Child ref(SideArgs(true, job, true));
    Child cand(SideArgs(false, job, true));
    std::string la, lb;
    while (true) {
      // Both sides are read in every round, even when the first has ended, so that the lines stay
      // paired and the test below can tell which side stopped.
      const bool ga = ref.Line(la), gb = cand.Line(lb);
      if (!ga || !gb) {
        ref.Kill();
        cand.Kill();
        return ga == gb ? "the digests differ but every record is the same (a nondeterministic call?)\n"
                        : std::string("the ") + (ga ? "candidate" : "reference") + " side ended early\n";
      }
      if (la == lb) continue;
      // The rest of the range is of no interest; without the kill the destructors would wait for
      // sides that may still have many calls to make.
      ref.Kill();
      cand.Kill();
      return Describe(la, lb);
    }
  }

  static std::string Describe(const std::string &la, const std::string &lb) {
    std::vector<std::string> fa = Split(la, '\t'), fb = Split(lb, '\t');
    // Lines that are not both records, for example an E line against an R line, are shown whole.
    if (fa.size() < 4 || fb.size() < 4 || fa[0] != "R" || fb[0] != "R")
      return "\n  reference: " + Clip(la) + "\n  candidate: " + Clip(lb) + "\n";
    const size_t ca = fa[3].find(" | "), cb = fb[3].find(" | ");
    std::string out = "input #" + fa[1] + " [" + fa[2] + "] " + fa[3].substr(0, ca) + "\n";
    // The observed fields that differ, side by side.
    std::vector<std::string> oa = Split(fa[3].substr(ca + 3), ' '), ob = Split(fb[3].substr(cb + 3), ' ');
    std::string ra, rb;
    // Fields are paired by position: "a=1 b=2" against "a=1 b=3 c=4" reports b=2 and (none) for
    // the reference, b=3 and c=4 for the candidate.
    for (size_t i = 0; i < std::max(oa.size(), ob.size()); ++i) {
      const std::string x = i < oa.size() ? oa[i] : "(none)", y = i < ob.size() ? ob[i] : "(none)";
      if (x == y) continue;
      ra += " " + Clip(x);
      rb += " " + Clip(y);
    }
    if (fa[1] != fb[1] || fa[2] != fb[2] || fa[3].substr(0, ca) != fb[3].substr(0, cb))
      out += "  (the inputs differ: " + Clip(lb) + ")\n";
    return out + "  reference:" + ra + "\n  candidate:" + rb + "\n";
  }

  static std::string Clip(const std::string &s) { return s.size() <= 240 ? s : s.substr(0, 240) + "..."; }

 private:
  const DriverOptions &o_;
};

}  // namespace

int RunDriver(const DriverOptions &options) {
  const auto start = std::chrono::steady_clock::now();
  // The exports: those of the candidate's list, then those only the reference's has (each list the
  // compiled-in one unless a file is named).
  std::vector<std::string> names;
  // With neither file named, the compiled-in list is read twice and the second pass adds nothing.
  for (const std::string &path : {options.candidate_exports, options.reference_exports}) {
    ExportList list;
    std::string error;
    if (path.empty()) list.rows = numerics_client::AllExports();
    else if (!ReadExportList(path, list, error)) {
      std::fprintf(stderr, "equivalence: %s\n", error.c_str());
      return 2;
    }
    for (const numerics_client::ExportInfo &e : list.rows)
      if (std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
  }
  for (const RuntimeService &r : RuntimeServices()) names.push_back(r.name);
  if (!options.only.empty()) {
    // Names are checked before any process starts; a misspelt one ends the run with 2, distinct
    // from the 1 of a difference.
    for (const std::string &n : options.only)
      if (std::find(names.begin(), names.end(), n) == names.end()) {
        std::fprintf(stderr, "equivalence: %s is not an export\n", n.c_str());
        return 2;
      }
    names = options.only;
  }
  std::vector<Job> jobs;
  // Cuts the inputs into ranges: 600000 inputs in chunks of 250000 give ranges starting at 0,
  // 250000 and 500000, the last with 100000. With 0 inputs one range remains, for the edge cases.
  // The chunk must be positive for the loop to end. The ranges of one export and build are
  // adjacent, which the verdict loop relies on.
  for (const std::string &build : options.builds)
    for (const std::string &name : names)
      for (long first = 0; first == 0 || first < options.inputs; first += options.chunk)
        jobs.push_back(Job{build, name, first, std::min(options.chunk, options.inputs - first), "", false, false,
                           false, false, 0});

  Driver driver(options);
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < options.jobs; ++t)
    threads.emplace_back([&] {
      // The atomic increment hands each job to one thread, and the vector no longer changes size,
      // so the threads write their results without a lock.
      for (size_t i; (i = next++) < jobs.size();) driver.Run(jobs[i]);
    });
  for (std::thread &t : threads) t.join();

  // One verdict per export and build: its first range that differs, failed or was skipped, else "same".
  int differ = 0, failed = 0, skipped = 0, same = 0;
  for (size_t i = 0; i < jobs.size();) {
    size_t j = i;
    const Job *verdict = &jobs[i];
    long calls = 0;
    for (; j < jobs.size() && jobs[j].name == jobs[i].name && jobs[j].build == jobs[i].build; ++j) {
      // Only a verdict that is still "same" is replaced, so for ranges that are same, differing
      // and failed in turn the differing one stands.
      if (!jobs[j].compared && verdict->compared) verdict = &jobs[j];
      calls += jobs[j].calls;
    }
    if (verdict->compared && options.verbose)
      std::printf("same %s (%s): %ld calls\n", verdict->name.c_str(), verdict->build.c_str(), calls);
    // Printed after all threads have joined, in job order, so the output does not depend on which
    // range finished first.
    std::fputs(verdict->report.c_str(), stdout);
    differ += verdict->differs;
    failed += verdict->failed;
    skipped += verdict->skipped;
    same += verdict->compared;
    i = j;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.verbose) {
    // Sorted through pointers, leaving the jobs in order. Times are per range, so an export split
    // into several can appear more than once.
    std::vector<const Job *> slow;
    for (const Job &job : jobs) slow.push_back(&job);
    std::sort(slow.begin(), slow.end(), [](const Job *a, const Job *b) { return a->seconds > b->seconds; });
    std::printf("slowest:");
    for (size_t i = 0; i < slow.size() && i < 5; ++i)
      std::printf(" %s (%s) %.2f s", slow[i]->name.c_str(), slow[i]->build.c_str(), slow[i]->seconds);
    std::printf("\n");
  }
  std::printf("equivalence: %d same, %d differ, %d not compared, %d failed (%ld random inputs per export, seed %llu, "
              "%.1f s)\n",
              same, differ, skipped, failed, options.inputs, static_cast<unsigned long long>(options.seed), seconds);
  return differ || failed ? 1 : 0;
}

}  // namespace equivalence
