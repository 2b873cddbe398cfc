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

#ifdef __cplusplus
extern "C" {
#endif

#include "numerics_exports.h"

#ifdef __cplusplus
}
#endif

#endif
