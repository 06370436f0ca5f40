#pragma once
// The windowed run loop: opens the window, gives its context to the renderer and SDL's devices to the
// input system, then polls events, runs Engine::frame with the real delta and presents, until the game
// quits (app::quit) or the window is closed. F12 saves a screenshot to the user's data folder; F3
// toggles the debug overlay of colliders and navigation.
#include <filesystem>
#include <string>

#include "engine/platform/window.hpp"

namespace eng {

class Engine;

struct RunLoopConfig {
  WindowConfig window;
  std::filesystem::path dataDir;   // screenshots go to dataDir/screenshots; empty: defaultDataFolder()
  long long maxFrames = -1;        // stop after this many frames (smoke runs); -1 runs until quit
};

// $XDG_DATA_HOME/holdout, or ~/.local/share/holdout (the working folder when neither can be found).
std::filesystem::path defaultDataFolder();
// A fresh screenshot name in the folder: holdout-YYYYMMDD-HHMMSS-mmm.png.
std::filesystem::path screenshotPath(const std::filesystem::path& folder);

// Returns the process exit code: 0 after a normal quit, 1 when the window cannot be opened. A stop signal
// (catchStopSignals) ends it as a quit does.
int runWindowed(Engine& engine, const RunLoopConfig& config = {});

// SIGINT and SIGTERM ask the run to stop: the loop finishes its frame and the run shuts down in order
// (the headless summary is still printed). Call it before SDL starts, which then leaves these signals
// alone.
void catchStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();

}  // namespace eng
