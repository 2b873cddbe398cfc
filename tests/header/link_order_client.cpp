// The link-order client compiled as C++.
#include "link_order_client.c"
