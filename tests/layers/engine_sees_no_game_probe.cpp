// Engine code that reaches up into the game: the game's headers are not on the engine's path.
#include "engine/core/Node.h"
#ifdef MB_PROBE_FORBIDDEN
#include "game/app/Global.h"
#endif
int probe() { return 0; }
