# Cross build for 32-bit Windows with Debian's mingw-w64 i686 compilers (the -posix ones, whose C++
# library has std::thread and std::mutex). Programs built here run on this machine under Wine: the
# emulator runs them for ctest, in a Wine prefix inside the build folder, with Wine's own messages off.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NUMERICS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${NUMERICS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMERICS_MINGW_PREFIX}-g++-posix)
set(CMAKE_ASM_COMPILER ${NUMERICS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_RC_COMPILER ${NUMERICS_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NUMERICS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Doubles in SSE2 as on Linux i386; only the x87 kernels use the x87.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# libgcc, libstdc++ and winpthread linked in: a program or DLL needs no DLL of the compiler's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
