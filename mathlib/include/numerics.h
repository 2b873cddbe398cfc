/* The numerics libraries' client header (C and C++): every export with its contract in the reference,
 * the types in numerics_types.h, the version in numerics_version.h (both included). It goes with the C
 * library's and the C++ library's headers in any order.
 *
 * Names. NUMERICS_C(sqrt) is the build's name of a C-level export: sqrt in numerics_stk, sqrt_ in
 * numerics_reg (compiled with -DNUMERICS_REG). Where the C library declares an export's name with
 * another type, the header declares the export as numerics_<name> in both builds instead: numerics_cabs
 * takes a ComplexDouble, where the C library's cabs takes a double _Complex, numerics_wcstod 16-bit text
 * (char16_t), where the C library's wcstod takes wchar_t text (numerics_reg declares cabs_ and wcstod_
 * as well). C++ gets no overloads under the C library's names: they would make &std::wcstod ambiguous
 * inside the C++ library's own headers. numerics_difftime takes the library's time type, NumericsTime;
 * difftime is declared too where the client's time_t is that type, which a client on i386 with a 64-bit
 * time_t (-D_TIME_BITS=64) does not have (numerics_types.h).
 *
 * NUMERICS_SUPPORT, defined before the header, adds the support entry points, the names with two
 * leading underscores (__math1err, __LDcvt, __Strtold, __FLDA, __d_infinity ...; __sqrt, whose name
 * the C library uses for its own square root, as numerics___sqrt).
 *
 * In C++ the exports whose names the C library declares carry its exception specifier (noexcept),
 * so its declaration and this header's may come in either order.
 *
 * Link order. The declarations of those same exports (sqrt, strtod, cabs ...: names the system libm and
 * C library define as well) are bound with ".symver" to the library's version node NUMERICS_HEADER_1,
 * which exports each of them a second time and which no other library defines, as the '@' names are
 * bound to theirs. So a call through this header reaches this library whatever the order of -lm and
 * the library on the link line, and whichever of them is loaded first. (The default version,
 * sqrt@NUMERICS_1, would not do: GNU ld resolves a reference to it to an earlier library's sqrt.) A
 * renamed export is bound from its client name (numerics_cabs to cabs@NUMERICS_HEADER_1) rather than
 * given the asm label "cabs", so the C library's cabs and this one stay two symbols in one translation
 * unit. The other exports have names of their own and are plain references.
 *
 * Handlers. <math.h> declares sqrt and the other C library names "leaf": the call returns to the
 * caller's translation unit only by returning. GCC relies on it, so where <math.h> is included, a handler
 * installed with _set_matherr that is defined in the calling translation unit should keep the state it
 * changes volatile (or live in another translation unit): a static written only by the handler may be
 * taken as unchanged across the call.
 *
 * Fortran intrinsics have names with '@' (IF@DSIN), which are no C identifiers. Each is exported as
 * symbol "IF" with the version node after the '@'; NUMERICS_IF declares a C function IF_<node> and binds
 * it to that versioned symbol, so clients call IF_DSIN(x). At run time: dlvsym(handle, "IF", "DSIN").
 *
 * Win32 (numerics_stk.dll, numerics_reg.dll; mingw-w64 C and C++ clients, the msvcrt C runtime). The
 * DLLs export the 185 names as the list spells them, IF@DSIN included; NUMERICS_IF binds IF_DSIN to the
 * import library's IF@DSIN by an asm label, and GetProcAddress(dll, "IF@DSIN") finds it at run time.
 * The reg build's C-level exports take their first three integer and pointer arguments in EAX, EDX, ECX
 * (GCC's regparm(3)), exactly as on Linux i386, so both platforms run the same machine code; the
 * platform's __fastcall (ECX, EDX, the callee removing the stack arguments) would change every
 * export's calling sequence, not only where its first arguments travel. A compiler without regparm
 * calls numerics_stk. PE has no symbol versions, so the link-order binding described above has no
 * counterpart: an import library binds each name to the DLL whose import library the link finds first
 * (the numerics library's, when -lnumerics_stk comes before the C runtime, which gcc adds last). Where
 * the C runtime's headers declare a name of the list differently, make it a macro (matherr, _clear87,
 * _status87) or may define it inline or rename it (fabs, difftime, strtod, wcstod), the export is
 * declared as numerics_<name> and bound to the export by an asm label (numerics__matherr,
 * numerics_matherr, numerics_strtod ...; numerics_reg also under its own name, strtod_). The other
 * names the C runtime declares too (sqrt, sin, _wtof ...) are declared with the C runtime's type and no
 * exception specifier, as its headers declare them. Wide text is wchar_t (16 bits here, the units of
 * char16_t). The data exports are imported (__declspec(dllimport)). The report line goes to the
 * standard error stream of msvcrt.dll and errno is msvcrt's: a client shares them with the DLLs when it
 * uses that C runtime too (mingw-w64's default).
 *
 * MSVC (NUMERICS_MSVC, numerics_types.h: the MSVC dialect without GCC's extensions) declares the
 * numerics_stk exports __cdecl, under the same names as for mingw: the import library numerics_stk.lib
 * maps IF_DSIN to IF@DSIN and numerics_strtod, numerics_fabs ... to strtod, fabs ... (no asm labels
 * there). numerics_reg is for compilers with regparm. The header needs only <stddef.h> and <stdint.h>;
 * numerics_difftime takes 32-bit times (NumericsTime), the DLL's time_t, where MSVC's time_t has 64 bits. */
#ifndef NUMERICS_H
#define NUMERICS_H

/* C99 or later, C++11 or later: the wide entry points take char16_t, which C++ has from C++11 on (MSVC
   tells its standard in _MSVC_LANG). An older C++ gets this one message and nothing else of the header. */
#if defined(__cplusplus) && (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201103L
#error "numerics.h needs C++11 or later (its wide text is char16_t)"
#else

#include "numerics_types.h"
#include "numerics_version.h"

/* The build's name of a C-level export and of a special value, so that one source serves both builds:
   NUMERICS_C(sqrt) is sqrt in numerics_stk and sqrt_ in numerics_reg; NUMERICS_VALUE(__d_infinity) is
   __d_infinity or ___d_infinity (a support name: NUMERICS_SUPPORT). */
#if defined(NUMERICS_REG)
#define NUMERICS_C(name) name##_
#define NUMERICS_VALUE(name) _##name
#else
#define NUMERICS_C(name) name
#define NUMERICS_VALUE(name) name
#endif

/* The C library's exception specifier (its headers' __THROW in C++; none in the Win32 C runtime's). */
#if defined(_WIN32)
#define NUMERICS_NOTHROW
#elif defined(__cplusplus)
#define NUMERICS_NOTHROW noexcept(true)
#else
#define NUMERICS_NOTHROW
#endif

#if defined(NUMERICS_MSVC)
/* No asm labels: numerics_stk.lib maps the declared name (numerics_strtod, IF_DSIN) to the export. */
#define NUMERICS_SYMBOL(symbol)
#define NUMERICS_IMPORT __declspec(dllimport)
#define NUMERICS_CRT_NOTHROW
#define NUMERICS_IF(ret, cname, node, params) ret __cdecl cname params
#elif defined(_WIN32)
/* A declaration's symbol, spelled as the export (the target's user label prefix added). */
#define NUMERICS_LABEL_STRING_(x) #x
#define NUMERICS_LABEL_STRING(x) NUMERICS_LABEL_STRING_(x)
#define NUMERICS_SYMBOL(symbol) __asm__(NUMERICS_LABEL_STRING(__USER_LABEL_PREFIX__) #symbol)
#define NUMERICS_IMPORT __declspec(dllimport)
/* What the mingw-w64 headers' __MINGW_NOTHROW adds to some of the names they declare (_finite). */
#define NUMERICS_CRT_NOTHROW __attribute__((__nothrow__))
#define NUMERICS_IF(ret, cname, node, params) \
  ret cname params __asm__(NUMERICS_LABEL_STRING(__USER_LABEL_PREFIX__) "IF@" #node)
#else
/* References to cname in this translation unit become references to symbol@NUMERICS_HEADER_1. */
#define NUMERICS_BIND(cname, symbol) __asm__(".symver " #cname ", " #symbol "@NUMERICS_HEADER_1")

#define NUMERICS_IF(ret, cname, node, params) \
  ret cname params;                           \
  __asm__(".symver " #cname ", IF@" #node)
#endif

#ifdef __cplusplus
extern "C" {
#endif

#include "numerics_exports.h"

#ifdef __cplusplus
}
#endif

#endif /* C++11 or later */
#endif
