/*
 * Registers an application with the services when it is constructed and, on destruction, clears
 * that entry only if it still points to this object.
 */
#include "engine/director/Application.h"

#include "engine/services/Services.h"

namespace mb {

Application::Application() { Services::current().setApplication(this); }

Application::~Application() {
  Services* services = Services::installed();
  if (services && services->application() == this) services->setApplication(nullptr);
}

Application* Application::instance() {
  Services* services = Services::installed();
  return services ? services->application() : nullptr;
}

}  // namespace mb
