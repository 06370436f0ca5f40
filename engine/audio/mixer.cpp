/*
 * Keeps a tree of buses with volumes in dB, plus named parameters that each control one bus, and
 * turns a bus name into a linear gain. There is one state for the whole process: it begins as the
 * default mixer, setParameter edits it in place, and load and resetToDefault replace it whole.
 * Each of these then refreshes the voices, if audio is installed, so the change is heard at once.
 * Nothing here locks the state, so calls must not overlap across threads.
 */
#include "engine/audio/mixer.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/internal/system.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"

namespace eng::mixer {

// Raised only by setParameter when the stored value changes. load and resetToDefault replace
// volumes without raising it, so code that mirrors a value has to read it again after them.
Event<std::string, float> parameterChanged;

namespace {

struct Bus {
  std::string name;
  int parent = -1;   // index of an earlier bus; -1 for the master
  float volumeDb = 0;
};

struct Parameter {
  std::string name;
  // Index into State::buses. It stays valid because buses are only appended while a state is
  // built, never removed or reordered.
  int bus = 0;
};

struct State {
  std::vector<Bus> buses;        // [0] is the master
  std::vector<Parameter> params;
};

State defaultState() {
  State s;
  s.buses.push_back({"Master", -1, 0});
  s.params.push_back({"MasterVolume", 0});
  for (const char* n : {"Music", "SFX", "UI"}) {
    s.buses.push_back({n, 0, 0});
    // The index is that of the bus just pushed, so this must follow the push_back: "MusicVolume"
    // gets bus 1, "SFXVolume" bus 2.
    s.params.push_back({std::string(n) + "Volume", static_cast<int>(s.buses.size()) - 1});
  }
  return s;
}

// Built on first use, so it is ready even for a call made during static initialization.
State& state() {
  static State s = defaultState();
  return s;
}

// Takes the state as an argument so that load can search the one it is still building.
int findBus(const State& s, std::string_view name) {
  for (std::size_t i = 0; i < s.buses.size(); ++i)
    if (s.buses[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the live state and dangles once load or resetToDefault replaces it.
const Parameter* findParam(std::string_view name) {
  for (auto& p : state().params)
    if (p.name == name) return &p;
  return nullptr;
}

float sanitizeDb(float dB) {
  // NaN needs its own test: it fails both comparisons and would be stored as it is.
  if (std::isnan(dB) || dB < kSilenceDb) return kSilenceDb;
  if (dB > kMaxDb) return kMaxDb;
  return dB;
}

// The mixer can change before audio is installed; there are no voices to move then.
void pushToVoices() {
  if (audio::installed()) audio::refresh();
}

}  // namespace

// At or below kSilenceDb the result is exactly 0, not a faint remainder. Inside the limits every
// 20 dB is a factor of ten, so 0 dB gives 1 and -20 dB gives 0.1.
float dbToLinear(float dB) {
  if (std::isnan(dB) || dB <= kSilenceDb) return 0.f;
  return std::pow(10.f, std::min(dB, kMaxDb) / 20.f);
}

float linearToDb(float linear) {
  // Written as a negation so that NaN is caught along with zero and negative values, before log10
  // sees them.
  if (!(linear > 0.f)) return kSilenceDb;
  return sanitizeDb(20.f * std::log10(linear));
}

// Returns true for any known parameter, changed or not. The comparison uses the clamped value, so
// asking twice for a level above kMaxDb raises the event at most once. The volume is stored before
// the voices and handlers run, so both see the new one, and a handler that sets the same value
// again does not recurse.
bool setParameter(std::string_view name, float dB) {
  const Parameter* p = findParam(name);
  if (!p) {
    log::warnOnce("mixer.unknownParam:" + std::string(name), "Mixer: no exposed parameter named '{0}'", name);
    return false;
  }
  const float stored = sanitizeDb(dB);
  Bus& bus = state().buses[static_cast<std::size_t>(p->bus)];
  const bool changed = bus.volumeDb != stored;
  bus.volumeDb = stored;
  if (changed) {
    pushToVoices();
    parameterChanged.raise(std::string(name), stored);
  }
  return true;
}

// Gives the clamped value as stored, and nullopt for an unknown name, which keeps that apart from
// 0 dB. Parameters may share a bus, in which case setting one changes what the others return.
std::optional<float> getParameter(std::string_view name) {
  const Parameter* p = findParam(name);
  if (!p) return std::nullopt;
  return state().buses[static_cast<std::size_t>(p->bus)].volumeDb;
}

std::vector<std::string> parameterNames() {
  std::vector<std::string> out;
  for (auto& p : state().params) out.push_back(p.name);
  return out;
}

bool hasBus(std::string_view bus) { return findBus(state(), bus) >= 0; }

std::vector<std::string> busNames() {
  std::vector<std::string> out;
  for (auto& b : state().buses) out.push_back(b.name);
  return out;
}

// An empty or unknown name counts as the master. Gains multiply up the chain, which equals adding
// dB: a bus at -6 dB under a master at -6 dB gives about 0.5 * 0.5 = 0.25. One silent bus on the
// way makes the result 0.
float busGain(std::string_view bus) {
  const State& s = state();
  int i = bus.empty() ? 0 : findBus(s, bus);
  if (i < 0) i = 0;
  float gain = 1;
  // Parents always come earlier, so this walk ends.
  for (; i >= 0; i = s.buses[static_cast<std::size_t>(i)].parent) gain *= dbToLinear(s.buses[static_cast<std::size_t>(i)].volumeDb);
  return gain;
}

// Builds a separate state and installs it at the end, so a bad entry costs only itself and no
// half-read mixer is heard. A file that is not an object brings back the default mixer, but an
// empty object leaves just Master and no parameters, not even "MasterVolume".
void load(const nlohmann::json& doc, LoadReport& report) {
  State s;
  s.buses.push_back({"Master", -1, 0});
  if (!doc.is_object()) {
    report.error("", "the mixer file is not a JSON object; using the default mixer");
    state() = defaultState();
    pushToVoices();
    return;
  }
  // Leaves the output untouched when the value is not a number, so the caller's 0 dB stands.
  auto readDb = [&](const nlohmann::json& j, std::string_view field, float& out) {
    if (!j.is_number()) {
      report.error(field, "expected a number of dB; 0 dB is kept");
      return;
    }
    out = sanitizeDb(j.get<float>());
  };
  for (const auto& [key, value] : doc.items())
    if (key != "buses" && key != "parameters") report.warning(key, "unknown key");

  if (auto it = doc.find("buses"); it != doc.end()) {
    if (!it->is_array()) {
      report.error("buses", "expected an array");
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& b = (*it)[i];
        const std::string field = "buses[" + std::to_string(i) + "]";
        // The order matters: indexing a const JSON object with a missing key is undefined, so
        // contains comes first.
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty()) {
          report.error(field, "a bus is an object with a non-empty \"name\"; skipped");
          continue;
        }
        const std::string name = b["name"].get<std::string>();
        float vol = 0;
        if (b.contains("volume")) readDb(b["volume"], field + ".volume", vol);
        // Must come before the duplicate test, which would reject "Master" because it is already
        // in the list. If it is listed again, the last volume wins.
        if (name == "Master") {
          if (b.contains("parent")) report.warning(field + ".parent", "the master bus has no parent");
          s.buses[0].volumeDb = vol;
          continue;
        }
        if (findBus(s, name) >= 0) {
          report.error(field, eng::format("bus '{0}' is listed twice; the second is skipped", name));
          continue;
        }
        int parent = 0;
        if (b.contains("parent")) {
          const auto& pj = b["parent"];
          // Only buses already added can be found, so a parent's index is lower than its child's
          // and no cycle can form. A bus naming itself, or one listed further down, falls back to
          // Master.
          parent = pj.is_string() ? findBus(s, pj.get<std::string>()) : -1;
          if (parent < 0) {
            report.error(field + ".parent", "the parent must name a bus listed earlier; using Master");
            parent = 0;
          }
        }
        s.buses.push_back({name, parent, vol});
      }
    }
  }
  // Read after the buses, wherever the key stands in the file, because each parameter needs the
  // index of its bus.
  if (auto it = doc.find("parameters"); it != doc.end()) {
    if (!it->is_array()) {
      report.error("parameters", "expected an array");
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& p = (*it)[i];
        const std::string field = "parameters[" + std::to_string(i) + "]";
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("bus") ||
            !p["bus"].is_string()) {
          report.error(field, "a parameter is an object with a \"name\" and a \"bus\"; skipped");
          continue;
        }
        const std::string name = p["name"].get<std::string>();
        const int bus = findBus(s, p["bus"].get<std::string>());
        if (bus < 0) {
          report.error(field + ".bus", eng::format("no bus named '{0}'; parameter skipped", p["bus"].get<std::string>()));
          continue;
        }
        bool dup = false;
        // findParam returns the first match, so a second parameter of the same name could never be
        // reached.
        for (auto& q : s.params) dup = dup || q.name == name;
        if (dup) {
          report.error(field, eng::format("parameter '{0}' is listed twice; the second is skipped", name));
          continue;
        }
        s.params.push_back({name, bus});
      }
    }
  }
  // Volumes set earlier through setParameter are lost here, since the new state carries only what
  // the document gave.
  state() = std::move(s);
  pushToVoices();
}

// True means the file was read as JSON, not that its content was good: errors found by load go to
// the log and still return true.
bool loadFile(const std::filesystem::path& file) {
  nlohmann::json doc;
  std::string why;
  if (!readJsonFile(file, doc, why)) {
    log::warning("Mixer: {0}: {1}; using the default mixer", file.generic_string(), why);
    resetToDefault();
    return false;
  }
  LoadReport report(file.generic_string());
  load(doc, report);
  report.flushToLog();
  return true;
}

void resetToDefault() {
  state() = defaultState();
  pushToVoices();
}

}  // namespace eng::mixer
