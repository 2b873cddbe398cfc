// The text scanners on arbitrary bytes: __Strtold, strtod, atof, __cnvs2d and their wide forms. The text
// is the fuzzer's bytes up to the first NUL, in a heap block that ends exactly at its NUL, so that any
// read past the text is an AddressSanitizer report.
// Properties: the end position lies within the text; the status is one of the six kinds, with the value
// encoding its kind stands for; strtod (and atof, __cnvs2d) give the __iLDFD rounding of __Strtold's value
// (a zero with the text's sign, a NaN for the NaN kind); errno stays untouched for the zero, NaN and
// infinity kinds and is ERANGE exactly for the overflow kind and the results that land on zero, a
// subnormal or an infinity. The wide forms, on 16-bit units, agree with the narrow ones on the same text
// (status, all ten bytes, end offset in units, the double's bits and errno), bytes above 0x7F becoming
// units above 255 with the same low seven bits (which belong to no class, as those bytes).
#include <cerrno>
#include <cmath>
#include <memory>

#include "fuzz_support.h"

using namespace fuzz;

namespace {

struct Scan {
  TextScanStatus status;
  ExtendedReal value;
  size_t end;
  double strtod_result;
  size_t strtod_end;
  int strtod_errno;
};

template <class Char, class Scanner, class Converter>
Scan Run(const Char *text, size_t n, Scanner scanner, Converter converter) {
  Scan r;
  Char *end = nullptr;
  std::memset(r.value.bytes, 0xA5, sizeof r.value.bytes);
  r.status = scanner(text, &r.value, &end);
  Check(end >= text && end <= text + n, "end position %td outside the text of %zu", end - text, n);
  r.end = static_cast<size_t>(end - text);
  end = nullptr;
  errno = 0;
  r.strtod_result = converter(text, &end);
  r.strtod_errno = errno;
  Check(end >= text && end <= text + n, "strtod end position %td outside the text of %zu", end - text, n);
  r.strtod_end = static_cast<size_t>(end - text);
  return r;
}

void CheckScan(const Scan &r, const char *form) {
  const int kind = r.status & SCAN_KIND_MASK;
  const bool negative = r.status & SCAN_NEGATIVE;
  Check((r.status & ~(SCAN_KIND_MASK | SCAN_NEGATIVE)) == 0 && kind <= SCAN_OVERFLOW, "%s: status %#x", form,
        r.status);
  Check(!(kind == SCAN_FINITE && negative), "%s: SCAN_FINITE with SCAN_NEGATIVE", form);
  Check(r.strtod_end == r.end, "%s: strtod ends at %zu, the scanner at %zu", form, r.strtod_end, r.end);
  const uint64_t sig = Significand(r.value);
  const unsigned se = SignExponent(r.value);
  const uint64_t got = Bits(r.strtod_result);
  switch (kind) {
    case SCAN_ZERO:
      Check(sig == 0 && se == 0, "%s: zero kind with the value %s", form, Text(r.value).c_str());
      Check(got == (negative ? 0x8000000000000000ull : 0), "%s: zero kind gives %016llx", form,
            static_cast<unsigned long long>(got));
      Check(r.strtod_errno == 0, "%s: errno %d for a zero", form, r.strtod_errno);
      return;
    case SCAN_NAN:
    case SCAN_INFINITY:
      Check((se & 0x7FFF) == 0x7FFF && (se >> 15) == negative && sig == (kind == SCAN_NAN ? 1ull << 63 : 0),
            "%s: kind %d with the value %s", form, kind, Text(r.value).c_str());
      Check(kind == SCAN_NAN ? std::isnan(r.strtod_result) : std::isinf(r.strtod_result), "%s: kind %d gives %g",
            form, kind, r.strtod_result);
      Check(std::signbit(r.strtod_result) == negative, "%s: kind %d loses the sign", form, kind);
      Check(r.strtod_errno == 0, "%s: errno %d for kind %d", form, r.strtod_errno, kind);
      return;
    default: {
      static const auto to_double = Fn<void(const ExtendedReal *, double *)>("__iLDFD");
      Check(((se >> 15) != 0) == negative || kind == SCAN_FINITE, "%s: sign of %s against the status %#x", form,
            Text(r.value).c_str(), r.status);
      double expected;
      to_double(&r.value, &expected);
      Check(got == Bits(expected), "%s: strtod gives %016llx, __iLDFD of %s gives %016llx", form,
            static_cast<unsigned long long>(got), Text(r.value).c_str(),
            static_cast<unsigned long long>(Bits(expected)));
      const bool edge = r.strtod_result == 0 || std::isinf(r.strtod_result) || !std::isnormal(r.strtod_result);
      Check((r.strtod_errno == ERANGE) == (edge || kind == SCAN_OVERFLOW) &&
                (r.strtod_errno == 0 || r.strtod_errno == ERANGE),
            "%s: errno %d for %016llx (kind %d)", form, r.strtod_errno, static_cast<unsigned long long>(got), kind);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const auto strtold = Fn<TextScanStatus(const char *, ExtendedReal *, char **)>("__Strtold");
  static const auto wstrtold = Fn<TextScanStatus(const char16_t *, ExtendedReal *, char16_t **)>("__wStrtold");
  static const auto strtod = Fn<double(const char *, char **)>("strtod");
  static const auto wcstod = Fn<double(const char16_t *, char16_t **)>("wcstod");
  static const auto atof = Fn<double(const char *)>("atof");
  static const auto wtof = Fn<double(const char16_t *)>("_wtof");
  static const auto cnvs2d = Fn<void(const char *, double *)>("__cnvs2d");

  const size_t n = strnlen(reinterpret_cast<const char *>(data), size);
  std::unique_ptr<char[]> text(new char[n + 1]);
  std::memcpy(text.get(), data, n);
  text[n] = '\0';
  std::unique_ptr<char16_t[]> wide(new char16_t[n + 1]);
  for (size_t i = 0; i <= n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    wide[i] = static_cast<char16_t>(c < 0x80 ? c : 0x100 | (c & 0x7F));
  }

  const Scan narrow = Run(text.get(), n, strtold, strtod);
  CheckScan(narrow, "narrow");
  const Scan wide_scan = Run(wide.get(), n, wstrtold, wcstod);
  CheckScan(wide_scan, "wide");
  Check(wide_scan.status == narrow.status && std::memcmp(wide_scan.value.bytes, narrow.value.bytes, 10) == 0 &&
            wide_scan.end == narrow.end,
        "wide scan: status %#x, %s, end %zu; narrow: %#x, %s, end %zu", wide_scan.status,
        Text(wide_scan.value).c_str(), wide_scan.end, narrow.status, Text(narrow.value).c_str(), narrow.end);
  Check(Bits(wide_scan.strtod_result) == Bits(narrow.strtod_result) && wide_scan.strtod_end == narrow.strtod_end &&
            wide_scan.strtod_errno == narrow.strtod_errno,
        "wcstod %a, end %zu, errno %d; strtod %a, end %zu, errno %d", wide_scan.strtod_result, wide_scan.strtod_end,
        wide_scan.strtod_errno, narrow.strtod_result, narrow.strtod_end, narrow.strtod_errno);

  const uint64_t expected = Bits(narrow.strtod_result);
  double stored;
  cnvs2d(text.get(), &stored);
  Check(Bits(atof(text.get())) == expected && Bits(stored) == expected && Bits(wtof(wide.get())) == expected,
        "atof, __cnvs2d or _wtof differ from strtod");
  return 0;
}
