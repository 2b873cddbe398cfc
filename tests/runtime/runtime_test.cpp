// The runtime stand-in's services, reached through each build's library handle as the library binds them.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "numerics_test.h"

namespace numerics_test {
namespace {

class Runtime : public BuildTest {
 protected:
  template <class T>
  T *Sym(const char *name) const {
    return reinterpret_cast<T *>(lib().RuntimeSymbol(name));
  }
  template <class Sig>
  Function<Sig> Fn(const char *name) const {
    // The reg runtime takes its integer and pointer arguments in registers on i386, as the reg build does.
#if defined(__i386__)
    return Function<Sig>(lib().RuntimeSymbol(name), GetParam() == Build::Reg);
#else
    return Function<Sig>(lib().RuntimeSymbol(name), false);
#endif
  }
};

TEST_P(Runtime, RemainderIsExactWithSignedQuotientBits) {
  const struct {
    double x, y;
    double r;
    int q;  // low three bits of |n| with n's sign
  } cases[] = {
      {7.0, 2.0, 1.0, 3},         {-7.0, 2.0, -1.0, -3},       {7.0, -2.0, 1.0, -3},
      {-1.0, 2.0, -1.0, 0},       {19.0, 2.0, 1.0, 1},         {-19.0, 2.0, -1.0, -1},  // n = -9: -1 & 7 == 7
      {1e300, 3.0, 0.0, 0},       {5.5, 1.0, 0.5, 5},          {0x1p1000, 0x1.8p-1000, 0x1p-1000, 2},
      {0x1.8p-1022, 0x1p-1022, 0x1p-1023, 1},                    // a subnormal remainder
      {0x1.23456789abcdep+10, -0x1.fedcba9876543p-53, 0x1.d58f6497de802p-53, -2},  // exponents 63 apart
      {0x1.23456789abcdep+11, 0x1.fedcba9876543p-53, 0x1.ac420e9746ac1p-53, 5},    // 64 apart
  };
  auto fprem = Fn<void(double, double, int *, double *)>("__fprem_");
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " rem " << c.y);
    int q = 99;
    double r = 99;
    fprem(c.x, c.y, &q, &r);
    EXPECT_EQ(Bits(r), Bits(c.r));
    EXPECT_EQ(q, c.q);
  }
  int q;
  double r;
  fprem(-7.0, -7.0, &q, &r);
  EXPECT_EQ(Bits(r), Bits(-0.0)) << "the remainder has the sign of x";
  EXPECT_EQ(q, 1);
  fprem(-1.0, 5.0, &q, &r);
  EXPECT_EQ(q & 7, 0);
  fprem(-6.0, 5.0, &q, &r);
  EXPECT_EQ(q & 7, 7) << "a quotient of -1 is 7 modulo 8";
}

// A NaN remainder (an invalid operation, or a NaN operand) has no quotient: its bits are 0, whatever
// the calls before left in the x87's condition codes.
TEST_P(Runtime, NaNRemainderHasQuotientBitsZero) {
  auto fprem = Fn<void(double, double, int *, double *)>("__fprem_");
  const double cases[][2] = {{HUGE_VAL, 2.0}, {-HUGE_VAL, 3.0}, {7.0, 0.0}, {NAN, 1.0}, {-5.0, -NAN}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << " rem " << c[1]);
    int q;
    double r;
    fprem(7.0, -2.0, &q, &r);  // quotient bits 3, left in the condition codes
    fprem(c[0], c[1], &q, &r);
    EXPECT_NE(r, r);
    EXPECT_EQ(q, 0);
  }
}

#if defined(__i386__) || defined(__x86_64__)
// The status word after a remainder holds quotient bits 2 and 1 in C0 and C3 (C2 clear) as the x87's
// FPREM leaves them, however the remainder was formed; C1 (bit 0) is cleared by the store of the result.
TEST_P(Runtime, RemainderLeavesTheQuotientInTheConditionCodes) {
  auto fprem = Fn<void(double, double, int *, double *)>("__fprem_");
  const struct {
    double x, y;
    unsigned codes;  // C3 0x4000, C2 0x0400, C1 0x0200, C0 0x0100
  } cases[] = {{7.0, 2.0, 0x4000}, {-13.0, 2.0, 0x4100}, {5.0, 7.0, 0}, {0x1p200, 3.0, 0x0100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " rem " << c.y);
    int q;
    double r;
    __asm__ volatile("fld1\n\tftst\n\tfstp %%st(0)" ::: "st");  // condition codes of 1 > 0: all clear
    fprem(c.x, c.y, &q, &r);
    unsigned short sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    EXPECT_EQ(sw & 0x4700u, c.codes);
  }
}
#endif

#if defined(__i386__) || defined(__x86_64__)
// The guarded FPTAN gives what the instruction leaves for every operand: the partial tangent when FPTAN
// pushes 1.0 above it, a NaN for an infinity, and the operand itself when it is out of range (|x| >=
// 2^63: C2 set, nothing pushed). Each case runs nine times, so a register left on the x87 stack by the
// service would overflow it.
TEST_P(Runtime, GuardedTangentActsAsTheInstruction) {
  const struct {
    uint16_t se;
    uint64_t significand;
    uint16_t want_se;
    uint64_t want_significand;
    const char *what;
  } cases[] = {
      {0x3FFE, 0x8000000000000000, 0x3FFE, 0x8BDA7ADF9A3A5219, "0.5"},
      {0x3FFE, 0xC90FDAA22168C235, 0x3FFF, 0x8000000000000000, "the 80-bit pi/4: 1.0"},
      {0x403D, 0xFFFFFFFFFFFFFFFF, 0x3FFF, 0xEA57F75B8BFEBB70, "2^63 - 1, the largest operand in range"},
      {0x0000, 0x0000000000000000, 0x0000, 0x0000000000000000, "+0"},
      {0x403E, 0x8000000000000000, 0x403E, 0x8000000000000000, "2^63: out of range, left as it was"},
      {0xC03E, 0x8000000000000000, 0xC03E, 0x8000000000000000, "-2^63"},
      {0x43E3, 0xBF21E44003ACE000, 0x43E3, 0xBF21E44003ACE000, "1e300"},
      {0x7FFF, 0x8000000000000000, 0xFFFF, 0xC000000000000000, "+infinity: invalid, the default NaN"},
      {0x7FFF, 0xC000000000000000, 0x7FFF, 0xC000000000000000, "a quiet NaN stays"},
  };
  auto fptan = Fn<long double(long double)>("__fptan_chk");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const ExtendedReal in = Extended(c.se, c.significand);
    long double x;
    std::memcpy(&x, &in, 10);
    for (int round = 0; round < 9; ++round) {
      const long double r = fptan(x);
      ExtendedReal out;
      std::memcpy(&out, &r, 10);
      ASSERT_EQ(Hex(SignExponent(out)), Hex(c.want_se)) << "call " << round;
      ASSERT_EQ(Hex(Significand(out)), Hex(c.want_significand)) << "call " << round;
    }
    __asm__ volatile("fnclex");
  }
}
#endif

TEST_P(Runtime, ModFSplitsWithTheSignOfX) {
  const struct {
    double x, fraction, integral;
  } cases[] = {
      {3.75, 0.75, 3.0}, {-3.75, -0.75, -3.0}, {-3.0, -0.0, -3.0}, {0.25, 0.25, 0.0},
      {-0.25, -0.25, -0.0}, {0x1p60, 0.0, 0x1p60}, {-HUGE_VAL, -0.0, -HUGE_VAL}, {4.9e-324, 4.9e-324, 0.0},
      {0x1.fffffffffffffp51, 0.5, 0x1.ffffffffffffep51}, {-0x1.0000000000001p0, -0x1p-52, -1.0},
      {0x1.23456789abcdep-1, 0x1.23456789abcdep-1, 0.0},
  };
  auto modf = Fn<void(double *, double *)>("__ModF");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    double x = c.x, ip = 99;
    modf(&x, &ip);
    EXPECT_EQ(Bits(x), Bits(c.fraction));
    EXPECT_EQ(Bits(ip), Bits(c.integral));
    // One double for both: the fraction is stored last and is the fraction of the integral part.
    double both = c.x;
    modf(&both, &both);
    EXPECT_EQ(Bits(both), Bits(std::copysign(0.0, c.x)));
  }
  double nan = NAN;
  modf(&nan, &nan);
  EXPECT_NE(nan, nan) << "a NaN stays in place";
}

TEST_P(Runtime, ZBuf2LDGivesTheExactValue) {
  const struct {
    const char *digits;
    uint16_t se;
    uint64_t sig;
  } cases[] = {
      {"0", 0x0000, 0},
      {"1", 0x3FFF, 0x8000000000000000},
      {"25", 0x4003, 0xC800000000000000},
      {"9999999999999999999", 0x403E, 0x8AC7230489E7FFFF},  // 19 digits, exact
  };
  auto zbuf = Fn<void(const char *, void *)>("__ZBuf2LD");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.digits);
    unsigned char out[12];
    std::memset(out, 0xAA, sizeof out);
    zbuf(c.digits, out);
    ExtendedReal x;
    std::memcpy(x.bytes, out, 10);
    EXPECT_EQ(SignExponent(x), c.se);
    EXPECT_EQ(Significand(x), c.sig);
    EXPECT_EQ(out[10], 0xAA) << "exactly ten bytes written";
  }
}

// _atouni widens into 16-bit units, in place from the end; _unitoa narrows them back, a byte per unit.
TEST_P(Runtime, WideningAndNarrowingIn16BitUnits) {
  auto atouni = Fn<char16_t *(char16_t *, const char *)>("_atouni");
  alignas(char16_t) char buffer[64];
  std::memset(buffer, 0x5A, sizeof buffer);
  std::memcpy(buffer, "1.5e\xE9\xFF", 7);
  char16_t *w = atouni(reinterpret_cast<char16_t *>(buffer), buffer);
  EXPECT_EQ(reinterpret_cast<char *>(w), buffer);
  EXPECT_EQ(std::u16string(w), std::u16string(u"1.5e\u00E9\u00FF"));
  EXPECT_EQ(static_cast<unsigned char>(buffer[14]), 0x5A) << "seven units written, the zero included";
  char16_t apart[8];
  EXPECT_EQ(atouni(apart, ""), apart);
  EXPECT_EQ(apart[0], 0);

  auto unitoa = Fn<size_t(char *, const char16_t *, size_t)>("_unitoa");
  const struct {
    const char16_t *units;
    size_t size;
    size_t result;
    const char *bytes;  // what lands in the first min(size, its length + 1) bytes
    size_t written;
  } cases[] = {
      {u"1234567890123456789", 32, 19, "1234567890123456789", 20},
      {u"", 32, 0, "", 1},
      {u"\u00E9x", 32, 2, "\xE9x", 3},
      {u"12345", 3, 3, "123", 3},                   // the zero did not fit
      {u"12\u01315", 32, static_cast<size_t>(-1), "12", 2},  // no narrow form above 255
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    char out[40];
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(unitoa(out, c.units, c.size), c.result);
    EXPECT_EQ(std::memcmp(out, c.bytes, c.written), 0);
    EXPECT_EQ(static_cast<unsigned char>(out[c.written]), 0x5A);
  }
}

TEST_P(Runtime, ClassTableAndHugeValue) {
  const unsigned char *table = Sym<unsigned char>("_IsTable");
  EXPECT_EQ(table[0], 0) << "EOF";
  EXPECT_EQ(table[' ' + 1] & 0x02, 0x02);
  EXPECT_EQ(table['\t' + 1] & 0x02, 0x02);
  EXPECT_EQ(table['7' + 1] & 0x30, 0x30);
  EXPECT_EQ(table['f' + 1] & 0x30, 0x10);
  EXPECT_EQ(table['G' + 1] & 0x30, 0);
  EXPECT_NE(table['G' + 1] & 0xE0, 0);
  EXPECT_EQ(table['.' + 1] & 0xF2, 0);
  EXPECT_EQ(table[0xE9 + 1], 0);
  EXPECT_EQ(Bits(*Sym<const double>("_HugeValue")), 0x7FF0000000000000u);
}

// Every entry of the class table, the -1 slot included, against the C library's classes of the "C"
// locale: 0x01 control, 0x02 white space (carriage return, vertical tab and form feed too), 0x04
// punctuation, 0x10 hexadecimal digit, 0x20 decimal digit, 0x40 upper-case and 0x80 lower-case letter;
// codes from 128 on belong to no class.
TEST_P(Runtime, EveryClassTableEntry) {
  const unsigned char *table = Sym<unsigned char>("_IsTable");
  EXPECT_EQ(table[0], 0) << "the -1 slot";
  for (int c = 0; c < 256; ++c) {
    const int expected = (std::iscntrl(c) ? 0x01 : 0) | (std::isspace(c) ? 0x02 : 0) |
                         (std::ispunct(c) ? 0x04 : 0) | (std::isxdigit(c) ? 0x10 : 0) |
                         (std::isdigit(c) ? 0x20 : 0) | (std::isupper(c) ? 0x40 : 0) |
                         (std::islower(c) ? 0x80 : 0);
    EXPECT_EQ(table[c + 1], expected) << "code " << c;
  }
}

TEST_P(Runtime, ErrnoSettersAndPerThreadRaisers) {
  errno = 0;
  Fn<void()>("__set_EDOM")();
  EXPECT_EQ(errno, EDOM);
  Fn<void()>("__set_ERANGE")();
  EXPECT_EQ(errno, ERANGE);

  lib().ClearRaised();
  Fn<void()>("F8InvalidOp")();
  Fn<void()>("F8OverFlow")();
  EXPECT_EQ(lib().Raised(), 5u);
  unsigned other = 99;
  std::thread([&] { other = lib().Raised(); }).join();
  EXPECT_EQ(other, 0u) << "flags are per thread";
  Fn<void()>("F8DivZero")();
  EXPECT_EQ(lib().Raised(), 7u) << "sticky";
  lib().ClearRaised();
  EXPECT_EQ(lib().Raised(), 0u);
}

TEST_P(Runtime, ConversionBufferIsPerThread) {
  auto cvt = Fn<char *()>("__CVTBuffer");
  char *mine = cvt();
  char *theirs = nullptr;
  std::thread([&] { theirs = cvt(); }).join();
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mine) % alignof(char16_t), 0u);
  EXPECT_EQ(cvt(), mine);
}

TEST_P(Runtime, StandardErrorStream) {
  EXPECT_EQ(Fn<FILE *(int)>("__get_std_stream")(2), stderr);
}

// A runtime stand-in that defined a function of the C library (wcstombs, say) would take it over in
// every process that loads it: none of the functions it defines is one the C library has.
#if defined(_WIN32)
// On Win32: no name of the stand-in DLL's export table is one that msvcrt.dll exports.
TEST_P(Runtime, DefinesNoFunctionOfTheCLibrary) {
  HMODULE runtime = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<LPCSTR>(lib().RuntimeSymbol("__CVTBuffer")), &runtime));
  HMODULE crt = GetModuleHandleA("msvcrt.dll");
  ASSERT_NE(crt, nullptr);
  ASSERT_NE(GetProcAddress(crt, "wcstombs"), nullptr) << "the lookup finds the C runtime's functions";
  const auto *base = reinterpret_cast<const unsigned char *>(runtime);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
  const auto *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  std::vector<std::string> taken;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const char *name = reinterpret_cast<const char *>(base + names[i]);
    if (GetProcAddress(crt, name)) taken.push_back(name);
  }
  EXPECT_GT(exports->NumberOfNames, 10u) << "the runtime's exports were read";
  EXPECT_TRUE(taken.empty()) << testing::PrintToString(taken);
}
#else
TEST_P(Runtime, DefinesNoFunctionOfTheCLibrary) {
  Dl_info info{};
  ASSERT_NE(dladdr(lib().RuntimeSymbol("__CVTBuffer"), &info), 0);
  void *libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(libc, nullptr);
  ASSERT_NE(dlsym(libc, "wcstombs"), nullptr) << "the lookup finds the C library's functions";
  FILE *p = popen((std::string("nm -D --defined-only ") + info.dli_fname).c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  int functions = 0;
  std::vector<std::string> taken;
  while (fgets(line, sizeof line, p)) {
    char type = 0;
    char name[400];
    if (std::sscanf(line, "%*s %c %399s", &type, name) != 2 || (type != 'T' && type != 'W')) continue;
    std::string n(name);
    n = n.substr(0, n.find('@'));
    ++functions;
    if (dlsym(libc, n.c_str())) taken.push_back(n);
  }
  pclose(p);
  dlclose(libc);
  EXPECT_GT(functions, 10) << "the runtime's functions were read";
  EXPECT_TRUE(taken.empty()) << testing::PrintToString(taken);
}
#endif

NUMERICS_INSTANTIATE_BUILDS(Runtime);

// Run by ctest again with CRUNTIME_NO_X87 set to each value that matters (EXPECT_NO_X87 tells this test
// which answer is right; EXPECT_X87_VARIABLE_SET that the variable must have reached the program).
TEST(RuntimeEnvironment, X87FlagsFollowTheProcessorOrTheVariable) {
  const bool off = std::getenv("EXPECT_NO_X87") != nullptr;
  if (std::getenv("EXPECT_X87_VARIABLE_SET") != nullptr) {
    ASSERT_NE(std::getenv("CRUNTIME_NO_X87"), nullptr) << "the variable did not reach the program";
  }
  for (Build b : {Build::Stk, Build::Reg}) {
    const Library &lib = Library::Get(b);
    EXPECT_EQ(lib.real87(), off ? 0 : 1);
    EXPECT_EQ(*static_cast<unsigned char *>(lib.RuntimeSymbol("__8087")), off ? 0 : 1);
    EXPECT_EQ(lib.chipbug(), 0);
  }
}

}  // namespace
}  // namespace numerics_test
