/* The numerics libraries' client header (C and C++): every export with its contract in the reference,
 * the types in numerics_types.h.
 *
 * Fortran intrinsics have names with '@' (IF@DSIN), which are no C identifiers. Each is exported as
 * symbol "IF" with the version node after the '@'; NUMERICS_IF declares a C function IF_<node> and binds
 * it to that versioned symbol, so clients call IF_DSIN(x). At run time: dlvsym(handle, "IF", "DSIN"). */
#ifndef NUMERICS_H
#define NUMERICS_H

#include "numerics_types.h"

/* The build's name of a C-level export and of a special value, so that one source serves both builds:
   NUMERICS_C(sqrt) is sqrt in numerics_stk and sqrt_ in numerics_reg; NUMERICS_VALUE(__d_infinity) is
   __d_infinity or ___d_infinity. */
#if defined(NUMERICS_REG)
#define NUMERICS_C(name) name##_
#define NUMERICS_VALUE(name) _##name
#else
#define NUMERICS_C(name) name
#define NUMERICS_VALUE(name) name
#endif

#define NUMERICS_IF(ret, cname, node, params) \
  ret cname params;                           \
  __asm__(".symver " #cname ", IF@" #node)

/* The wide entries take 16-bit text (char16_t), so u"..." literals pass as they are. C++ declares them as
   overloads bound to their export names, so that a C library function of the same name on wchar_t text
   (wcstod) can be declared beside them. */
#ifdef __cplusplus
#define NUMERICS_WIDE(ret, name, params) extern "C++" NUMERICS_CLEVEL ret name params __asm__(#name)
#else
#define NUMERICS_WIDE(ret, name, params) NUMERICS_CLEVEL ret name params
#endif

#ifdef __cplusplus
extern "C" {
#endif

#include "numerics_exports.h"

#ifdef __cplusplus
}
#endif

#endif
