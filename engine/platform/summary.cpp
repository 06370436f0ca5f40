/*
 * Keeps one process-wide list of callbacks and runs them in the order added, each writing to the
 * same JSON object.
 */
#include "engine/platform/summary.hpp"

#include <vector>

namespace eng::summary {
namespace {
std::vector<Provider>& providers() {
  static std::vector<Provider> p;
  return p;
}
}  // namespace

void addProvider(Provider p) { providers().push_back(std::move(p)); }
void clearProviders() { providers().clear(); }
void fill(nlohmann::ordered_json& out) {
  for (auto& p : providers()) p(out);
}

}  // namespace eng::summary
