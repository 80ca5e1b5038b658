#pragma once
// Runs the game in a desktop window with real-time pacing.
#include "engine/automation/Script.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"

namespace mb::desktop {

int runWindowed(const Options& options, ParsedScript script, const GameEntry& entry);

}  // namespace mb::desktop
