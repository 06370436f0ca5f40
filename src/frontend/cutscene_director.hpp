#pragma once
// Cycles its cutscene containers without end, in list order, one at a time: the playing container's object
// is active and every other one inactive. Playback always begins with the first entry when the director
// starts; an empty list is reported and nothing plays.
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace holdout {

class VKLCutsceneContainer;

class VKLCutsceneDirector : public eng::Component {
 public:
  std::vector<eng::Ref<VKLCutsceneContainer>> cutscenes;

  // Called by the playing container at its end: plays the following one.
  void OnCurrentCutsceneEnded();

  int CurrentIndex() const { return currentIndex; }
  VKLCutsceneContainer* CurrentCutscene() const { return currentCutscene.get(); }

  void start() override;
  void onDisable() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<VKLCutsceneDirector>& f);

 private:
  void ActivateCurrentCutscene();
  void AdvanceCutscene();
  void PlayCurrent();

  int currentIndex = 0;
  eng::Ref<VKLCutsceneContainer> currentCutscene;
};

}  // namespace holdout
