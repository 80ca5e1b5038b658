#pragma once
// The services every test runs in (tests/support/TestEnvironment.cpp builds them before the
// fixture and destroys them after it).
namespace mbtest {

// Destroys the test's services at once, leaving none in use (for a test of what happens
// without them, in a child process of a death test).
void dropTestServices();

}  // namespace mbtest
