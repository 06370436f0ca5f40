#pragma once
// Process-wide navigation settings shared by the bake and the service functions.
#include "engine/nav/nav.hpp"

namespace eng::navdetail {

nav::BakeStats& stats();

}  // namespace eng::navdetail
