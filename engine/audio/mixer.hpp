#pragma once
// The mixer: a tree of buses ("Master" at the root) whose volumes in dB multiply down the tree, and named
// parameters exposed to settings, each driving one bus's volume. Loaded from assets/audio/mixer.json:
//
//   { "buses": [ { "name": "Master" }, { "name": "Music", "parent": "Master", "volume": 0 } ],
//     "parameters": [ { "name": "MusicVolume", "bus": "Music" } ] }
//
// A bus names an earlier bus as its parent (default "Master"). -80 dB and below is silence.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.hpp"

namespace eng {

class LoadReport;

namespace mixer {

inline constexpr float kSilenceDb = -80.f;
inline constexpr float kMaxDb = 20.f;

// NaN or below -80 dB is stored as -80 dB (silence); above +20 dB as +20. False for an unknown name.
bool setParameter(std::string_view name, float dB);
std::optional<float> getParameter(std::string_view name);
std::vector<std::string> parameterNames();
// Raised after a parameter's stored value changes, with its name and the stored dB.
extern Event<std::string, float> parameterChanged;

bool hasBus(std::string_view bus);
std::vector<std::string> busNames();
// Linear gain of a bus through its parents; an unknown or empty name is the master bus.
float busGain(std::string_view bus);

// dB <-> linear. -80 dB and below is exactly 0; 0 or less (and NaN) linear is -80 dB.
float dbToLinear(float dB);
float linearToDb(float linear);

// Replaces the mixer. Problems go to the report; what is wrong is skipped, and a missing master bus is
// added. The default mixer (Master with Music, SFX and UI under it, and their "<Bus>Volume" parameters)
// stands in when the file is missing or unreadable.
void load(const nlohmann::json& doc, LoadReport& report);
bool loadFile(const std::filesystem::path& file);   // false (one log line) and the default mixer on failure
void resetToDefault();

}  // namespace mixer
}  // namespace eng
