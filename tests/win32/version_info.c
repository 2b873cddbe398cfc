/* The version resource of each binary named on the command line, read as Windows reads it
 * (GetFileVersionInfo, VerQueryValue): the fixed part's file and product versions and type, and the
 * strings of the US English, Unicode block. The expected version, company and product come from the
 * build (compile definitions); the original file name is the file's own name.
 *   version_info <file> ...        prints "all checks passed" when every file has what it should */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static int failures;

static void Fail(const char *file, const char *what) {
  printf("FAIL: %s: %s\n", file, what);
  ++failures;
}

static const char *String(const char *file, void *block, const char *name) {
  char path[128];
  char *value = NULL;
  UINT length = 0;
  snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
  if (!VerQueryValueA(block, path, (void **)&value, &length) || value == NULL || length == 0) {
    char what[160];
    snprintf(what, sizeof what, "no %s string", name);
    Fail(file, what);
    return "";
  }
  return value;
}

static void Expect(const char *file, void *block, const char *name, const char *want) {
  const char *got = String(file, block, name);
  if (strcmp(got, want) != 0) {
    char what[512];
    snprintf(what, sizeof what, "%s is \"%s\", wanted \"%s\"", name, got, want);
    Fail(file, what);
  }
}

static void Check(const char *file) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) {
    Fail(file, "no version resource");
    return;
  }
  static char block[65536];
  if (size > sizeof block || !GetFileVersionInfoA(file, 0, size, block)) {
    Fail(file, "the version resource cannot be read");
    return;
  }
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT length = 0;
  if (!VerQueryValueA(block, "\\", (void **)&fixed, &length) || length < sizeof *fixed ||
      fixed->dwSignature != 0xFEEF04BD) {
    Fail(file, "no fixed version information");
    return;
  }
  DWORD ms = ((DWORD)NUMERICS_VERSION_MAJOR << 16) | NUMERICS_VERSION_MINOR;
  DWORD ls = (DWORD)NUMERICS_VERSION_PATCH << 16;
  if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls) Fail(file, "wrong file version");
  if (fixed->dwProductVersionMS != ms || fixed->dwProductVersionLS != ls) Fail(file, "wrong product version");
  const char *base = strrchr(file, '\\');
  base = base ? base + 1 : file;
  const char *slash = strrchr(base, '/');
  base = slash ? slash + 1 : base;
  size_t n = strlen(base);
  int dll = n > 4 && _stricmp(base + n - 4, ".dll") == 0;
  if (fixed->dwFileType != (DWORD)(dll ? VFT_DLL : VFT_APP)) Fail(file, "wrong file type");
  if (fixed->dwFileOS != VOS_NT_WINDOWS32) Fail(file, "wrong file OS");

  Expect(file, block, "FileVersion", NUMERICS_VERSION_STRING);
  Expect(file, block, "ProductVersion", NUMERICS_VERSION_STRING);
  Expect(file, block, "ProductName", NUMERICS_PRODUCT);
  Expect(file, block, "CompanyName", NUMERICS_COMPANY);
  Expect(file, block, "OriginalFilename", base);
  const char *copyright = String(file, block, "LegalCopyright");
  if (strstr(copyright, NUMERICS_COMPANY) == NULL) Fail(file, "the copyright does not name the company");
  if (String(file, block, "FileDescription")[0] == '\0') Fail(file, "an empty description");
  /* The language and code page the strings' block is named after. */
  WORD *translation = NULL;
  if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", (void **)&translation, &length) || length < 4 ||
      translation[0] != 0x409 || translation[1] != 1200) {
    Fail(file, "no translation entry 0x409, 1200");
  }
  printf("%s: %s %s, %s\n", base, NUMERICS_VERSION_STRING, String(file, block, "FileDescription"),
         copyright);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    printf("FAIL: no file named\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) Check(argv[i]);
  if (failures == 0) printf("all checks passed\n");
  return failures != 0;
}
