// The wide-time_t client compiled as C++.
#include "time64_client.c"
