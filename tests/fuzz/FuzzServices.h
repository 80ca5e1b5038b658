#pragma once
// libFuzzer owns main(), so a fuzz target builds the services of its run once, from
// LLVMFuzzerInitialize, and keeps them until the process ends.
#include "engine/services/Services.h"

inline mb::Services& fuzzServices() {
  static mb::Services services;
  return services;
}
