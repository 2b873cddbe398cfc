// The host's multibyte characters (see platform.h), for every implementation of the layer alike.
#include "platform.h"

#if defined(_WIN32)
#include <mbctype.h>

size_t PlatformCharLength(const char *p) {
  return _ismbblead(static_cast<unsigned char>(p[0])) && p[1] != '\0' ? 2 : 1;
}
#else
#include <stdlib.h>
#include <wchar.h>

size_t PlatformCharLength(const char *p) {
  mbstate_t state{};
  size_t n = mbrlen(p, MB_CUR_MAX, &state);
  return n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0 ? 1 : n;
}
#endif
