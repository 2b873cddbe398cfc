// The run of the dispatcher: detect, launch, end with the back-end's status.
#include "dispatcher.h"

#include "diagnostics.h"

int DispatcherMain() {
  CpuFamily family = DetectCpuFamily();
  if (family == CPU_UNKNOWN) FatalError("Unrecognized CPU type");
  return RunBackEnd(BackEndName(family));
}
