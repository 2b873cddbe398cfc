// Each built library's dynamic symbol table is the export list under its build's naming rule, and the
// libraries need only their runtime stand-in and the C library.
#include <cstdio>
#include <set>
#include <string>

#include "numerics_test.h"

namespace numerics_test {
namespace {

std::vector<std::string> Lines(const std::string &command) {
  std::vector<std::string> lines;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) {
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    lines.push_back(s);
  }
  pclose(p);
  return lines;
}

class Exports : public BuildTest {};

// The exports whose names the C library defines too, exported once more in NUMERICS_HEADER_1 for the
// client header to bind to.
const std::set<std::string> kHeaderBound = {
#include "header_bound.inc"
};

TEST_P(Exports, DynamicSymbolTableIsTheList) {
  std::set<std::string> expected = {"NUMERICS_1", "NUMERICS_HEADER_1"};
  for (const ExportInfo &e : AllExports()) {
    const std::string name = SymbolName(GetParam(), e);
    const size_t at = name.find('@');
    expected.insert(at == std::string::npos ? name + "@@NUMERICS_1" : name);
    if (at != std::string::npos) expected.insert(name.substr(at + 1));  // the version node's own entry
    if (kHeaderBound.count(e.name)) expected.insert(name + "@NUMERICS_HEADER_1");
  }
  std::set<std::string> actual;
  for (const std::string &line : Lines("nm -D --defined-only " + lib().path())) {
    const size_t space = line.rfind(' ');
    if (space != std::string::npos) actual.insert(line.substr(space + 1));
  }
  std::vector<std::string> missing, extra;
  for (const auto &n : expected)
    if (!actual.count(n)) missing.push_back(n);
  for (const auto &n : actual)
    if (!expected.count(n)) extra.push_back(n);
  EXPECT_TRUE(missing.empty()) << "missing: " << testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << "extra: " << testing::PrintToString(extra);
}

TEST_P(Exports, EveryListedNameResolvesByItsExportedName) {
  for (const ExportInfo &e : AllExports()) EXPECT_NE(lib().Address(e.name), nullptr) << e.name;
}

TEST_P(Exports, NeedsOnlyTheRuntimeAndTheCLibrary) {
  std::set<std::string> needed;
  for (const std::string &line : Lines("readelf -d " + lib().path())) {
    const size_t open = line.find("Shared library: [");
    if (open != std::string::npos) needed.insert(line.substr(open + 17, line.find(']') - open - 17));
  }
  std::set<std::string> allowed = {std::string("libcruntime_") + BuildName(GetParam()) + ".so.1", "libc.so.6"};
#ifdef NUMERICS_SANITIZED
  for (const auto &n : needed)
    if (n.rfind("libasan", 0) == 0 || n.rfind("libubsan", 0) == 0 || n.rfind("libtsan", 0) == 0) allowed.insert(n);
#endif
  EXPECT_EQ(needed, allowed);
}

#if defined(__i386__)
// On i386 the reg build's C-level exports take integers and pointers in registers; the stk build's twins
// take them on the stack. Calls through the matching pointer types must give the same results.
TEST(Conventions, RegBuildCLevelExportsTakeRegisters) {
  typedef double (*Math1Reg)(MathErrorCode, const double *) __attribute__((regparm(3)));
  typedef double (*Math1Stk)(MathErrorCode, const double *);
  typedef double (*Log87Reg)(double, int) __attribute__((regparm(3)));
  typedef double (*Log87Stk)(double, int);
  typedef void (*SetReg)(MathHandler) __attribute__((regparm(3)));
  typedef void (*SetStk)(MathHandler);
  const Library &reg = Library::Get(Build::Reg), &stk = Library::Get(Build::Stk);
  const double x = 2.0;
  static int calls;
  calls = 0;
  MathHandler quiet = [](MathExceptionRecord *r) { ++calls; r->retval = r->first_arg * 3; return 1; };
  reinterpret_cast<SetReg>(reg.Address("_set_matherr"))(quiet);
  reinterpret_cast<SetStk>(stk.Address("_set_matherr"))(quiet);
  EXPECT_EQ(reinterpret_cast<Math1Reg>(reg.Address("__math1err"))(0x2041, &x), 6.0);
  EXPECT_EQ(reinterpret_cast<Math1Stk>(stk.Address("__math1err"))(0x2041, &x), 6.0);
  EXPECT_EQ(reinterpret_cast<Log87Reg>(reg.Address("__log87_err"))(-4.0, FUNC_LOG), -12.0);
  EXPECT_EQ(reinterpret_cast<Log87Stk>(stk.Address("__log87_err"))(-4.0, FUNC_LOG), -12.0);
  EXPECT_EQ(calls, 4);
  reinterpret_cast<SetReg>(reg.Address("_set_matherr"))(nullptr);
  reinterpret_cast<SetStk>(stk.Address("_set_matherr"))(nullptr);
}
#endif

NUMERICS_INSTANTIATE_BUILDS(Exports);

}  // namespace
}  // namespace numerics_test
