#pragma once
// An on-screen button of the touch HUD: it writes its control path on the input system's virtual device,
// so the ordinary actions bound to that control fire as from a gamepad. A plain button sends 1 while held
// and 0 on release; a toggle flips and sends its state on each press; a continuous one pulses (0 then 1)
// every repeatRate seconds of game time while held. Each press starts its own pulse loop and ends the
// previous one, so a quick release and re-press never leaves two loops pulsing.
#include <string>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/events.hpp"

namespace holdout {

class EnhancedOnScreenButton : public eng::Component, public eng::ui::IPointerDown, public eng::ui::IPointerUp {
 public:
  bool toggle = false;
  bool continuous = false;
  float repeatRate = 0.5f;
  std::string m_ControlPath;

  const std::string& controlPathInternal() const { return m_ControlPath; }
  void setControlPathInternal(std::string p) { m_ControlPath = std::move(p); }
  bool IsHeld() const { return isHeld; }

  void onPointerDown(const eng::ui::PointerEvent&) override;
  void onPointerUp(const eng::ui::PointerEvent&) override;
  void onDisable() override;
  static void describe(eng::Fields<EnhancedOnScreenButton>& f);

 private:
  void SendToggleState();
  void Press();
  void RepeatPress();
  void Release();
  eng::Routine RepeatWhileHeld(int generation);
  void sendValue(float v);

  bool isHeld = false;
  bool toggleState = false;
  int pressGeneration_ = 0;
};

}  // namespace holdout
