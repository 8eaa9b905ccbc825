#pragma once
// The JSON snapshot of a game that --state-out writes at the end of a headless run.

#include <string>

#include "engine/json.h"
#include "engine/runtime.h"

engine::JsonValue GameStateSnapshot(engine::Runtime& runtime);
// Writes the snapshot to `path`; false, with the error logged, when the file cannot be written.
bool WriteStateOut(engine::Runtime& runtime, const std::string& path);
