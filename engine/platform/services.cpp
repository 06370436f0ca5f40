#include "engine/platform/services.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/prefs.hpp"

namespace eng {

void installServices(Engine&, const ServiceOptions& opt) {
  if (opt.memoryPrefs) {
    setPrefs(Prefs::memory());
  } else {
    auto folder = opt.dataDir.empty() ? defaultPrefsFolder() : opt.dataDir;
    setPrefs(Prefs::openFile(folder / "prefs.json"));
  }
}

void shutdownServices() { setPrefs(nullptr); }

}  // namespace eng
