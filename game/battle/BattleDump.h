#pragma once
// The state dump's "battle" entry: the running battle layer's toJson(), or null while no
// battle runs. Registering is done once per process; the battle calls it at set-up.
void registerBattleDump();
