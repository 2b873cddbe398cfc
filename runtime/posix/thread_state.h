// The runtime's per-thread state on POSIX systems, for cruntime.cpp (inside its anonymous namespace; the
// services reach it through RaisedFlags and CvtBuffer, there): the raiser flags and the conversion
// buffer as thread_local variables.
#pragma once

thread_local unsigned raised_flags = 0;
alignas(char16_t) thread_local char cvt_buffer[CRUNTIME_CVT_BUFFER_SIZE];
