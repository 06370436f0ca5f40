#pragma once
// The library floor of the navigation benches: a bare Detour crowd with the engine's crowd and avoidance
// settings (engine/nav/nav_system.cpp), so the floor does the same steering work the game's crowd does.
#include <DetourCrowd.h>

#include <cstring>

#include "engine/nav/nav.hpp"

inline dtCrowd* makeEngineLikeCrowd(const eng::NavMesh& mesh) {
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(256, 0.4f, mesh.detourMesh());
  dtObstacleAvoidanceParams ap;
  std::memcpy(&ap, crowd->getObstacleAvoidanceParams(0), sizeof ap);
  ap.velBias = 0.5f;
  ap.adaptiveDivs = 7;
  ap.adaptiveRings = 2;
  ap.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &ap);
  crowd->getEditableFilter(0)->setIncludeFlags(0x01);
  crowd->getEditableFilter(0)->setExcludeFlags(0);
  return crowd;
}
