// Linked into every test program: without a sound card or a display, SDL is to use its
// dummy drivers unless the environment already says otherwise; and every test runs inside
// services of its own (engine/services/Services.h), built before the test's fixture and
// destroyed after it, so no test sees what another left in a cache, the store or the
// director.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/services/Services.h"
#include "tests/support/FreshServices.h"

namespace {

std::unique_ptr<mb::Services>& testServices() {
  static std::unique_ptr<mb::Services> services;
  return services;
}

class FreshServices : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    testServices() = std::make_unique<mb::Services>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { testServices().reset(); }
};

const bool applied = [] {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The test framework owns and deletes its listeners.
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);  // NOLINT
  return true;
}();

}  // namespace

void mbtest::dropTestServices() { testServices().reset(); }
