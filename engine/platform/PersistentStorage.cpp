#include "engine/platform/PersistentStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace mb {

void flushToPersistentStorage() {
#ifdef __EMSCRIPTEN__
  // The page's flushSaves writes the in-memory save folder back to IndexedDB, one sync at a
  // time (a sync asked for while one runs follows it).
  EM_ASM({
    if (Module.flushSaves) Module.flushSaves();
  });
#endif
}

}  // namespace mb
