#pragma once
// The benchmark programs' main(): Google Benchmark's own, inside the services of the run
// (engine/services/Services.h), which every benchmark's engine calls reach.
#include <benchmark/benchmark.h>

#include "engine/services/Services.h"

#define MB_BENCHMARK_MAIN()                                             \
  int main(int argc, char** argv) {                                     \
    mb::Services services;                                              \
    ::benchmark::Initialize(&argc, argv);                               \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                              \
    ::benchmark::Shutdown();                                            \
    return 0;                                                           \
  }                                                                     \
  int main(int, char**)
