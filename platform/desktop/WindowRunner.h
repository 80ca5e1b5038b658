#pragma once
// Runs the game in a desktop window in real time: SDL events in, one frame per 1/60 s tick,
// the script's commands in between (a script can drive a visible game).
#include "engine/automation/Script.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"

namespace mb::desktop {

class ProgramHost;

// `host` is the installed host bridge; its "Exit" ends the run with status 0. `beforeFrame`
// runs before each frame, after the player's input (the autoplay bot); false ends the run.
int runWindowed(const Options& options, ParsedScript script, const GameEntry& entry,
                const ProgramHost& host, const FrameHook& beforeFrame = {});

}  // namespace mb::desktop
