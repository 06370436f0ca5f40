#pragma once
// Installs the engine's services into an Engine, in the same way for the runner and for tests.
#include <filesystem>

namespace eng {

class Engine;

struct ServiceOptions {
  bool memoryPrefs = false;             // tests: an in-memory preferences store
  std::filesystem::path dataDir;        // otherwise: prefs.json in this folder (empty: the XDG default)
};

class Registry;
class InputActionAsset;

void installServices(Engine&, const ServiceOptions& = {});
void shutdownServices();
// Registers the engine's own component types ("eng.*") and asset formats.
void registerEngine(Registry&);
// The game's input actions (assets/input/actions.json), loaded and enabled on first use; null on error.
InputActionAsset* gameActions();

}  // namespace eng
