// Game code that reaches up into the programs: their headers are not on the game's path.
#include "game/app/Global.h"
#ifdef MB_PROBE_FORBIDDEN
#include "platform/desktop/Program.h"
#endif
int probe() { return 0; }
