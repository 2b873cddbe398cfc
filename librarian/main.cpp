// The entry point of librarian.
#include "dispatcher.h"
#include "platform.h"

int main(int argc, char **argv) {
  PlatformStartup(argc, argv);
  return DispatcherMain();
}
