#include "engine/audio/AudioBackend.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace mb {

void AudioBackend::reportUnopenable(const std::string& fullPath, const std::string& reason) {
  if (!reported_.insert(fullPath).second) return;
  log("audio: cannot open %s: %s", fullPath.c_str(), reason.c_str());
}

std::string soundFileProblem(const std::string& fullPath) {
  struct stat st {};
  if (::stat(fullPath.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(fullPath.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace mb
