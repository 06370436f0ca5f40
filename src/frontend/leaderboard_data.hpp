#pragma once
// One online board: its display name and its public key at the leaderboard service. The key names the
// board; it is no secret and is never shown. Each level's LevelPreviewData refers to one.
#include <string>

#include "engine/core/asset.hpp"
#include "engine/core/fields_fwd.hpp"

namespace holdout {

class LeaderboardData : public eng::Asset {
 public:
  std::string leaderboardName;
  std::string publicKey;

  const std::string& LeaderboardName() const { return leaderboardName; }
  const std::string& PublicKey() const { return publicKey; }

  static void describe(eng::Fields<LeaderboardData>& f);
};

}  // namespace holdout
