// Game code that reaches for SDL: with the game's own flags the header is not found.
#include "engine/core/Node.h"
#ifdef MB_PROBE_FORBIDDEN
#include <SDL.h>
#endif
int probe() { return 0; }
