/*
 * Reports an unopenable path once per backend object, so a newly installed backend reports it
 * again.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/core/Log.h"

namespace mb {

void AudioBackend::reportUnopenable(const std::string& fullPath, const std::string& reason) {
  if (!reported_.insert(fullPath).second) return;
  log("audio: cannot open %s: %s", fullPath.c_str(), reason.c_str());
}

}  // namespace mb
