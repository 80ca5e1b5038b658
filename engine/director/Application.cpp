/*
 * A file-level pointer names the newest application constructed, and its destructor clears it only
 * if still current.
 */
#include "engine/director/Application.h"

namespace mb {

namespace {
Application* current = nullptr;
}

Application::Application() { current = this; }

Application::~Application() {
  if (current == this) current = nullptr;
}

Application* Application::instance() { return current; }

}  // namespace mb
