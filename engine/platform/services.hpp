#pragma once
// Installs the engine's services into an Engine, in the same way for the runner and for tests.
#include <filesystem>

namespace eng {

class Engine;

struct ServiceOptions {
  bool memoryPrefs = false;             // tests: an in-memory preferences store
  std::filesystem::path dataDir;        // otherwise: prefs.json in this folder (empty: the XDG default)
};

void installServices(Engine&, const ServiceOptions& = {});
void shutdownServices();

}  // namespace eng
