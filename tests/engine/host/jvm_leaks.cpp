// The JVM keeps what it allocates at start until the process ends; under AddressSanitizer
// that would be reported as a leak on every run, so leak checking is off for this program
// (an ASAN_OPTIONS from the environment that names detect_leaks still wins).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this name up
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
