/*
 * Plays a clip whenever a named input action is performed. onEnable finds the action and
 * subscribes onPerformed, and onDisable takes the subscription back if the action still lives. A
 * missing action is logged and leaves the component idle.
 */
#include "frontend/key_sound_test.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/input/action.hpp"
#include "engine/platform/services.hpp"

namespace holdout {

void KeySoundTest::describe(eng::Fields<KeySoundTest>& f) {
  f.field("action", &KeySoundTest::action);
  f.field("clip", &KeySoundTest::clip);
  f.field("source", &KeySoundTest::source);
  f.field("volumeScale", &KeySoundTest::volumeScale).min(0).max(1);
}

void KeySoundTest::onEnable() {
  // A source set in the fields wins; the lookup on this object is just the fallback.
  if (!source) source = eng::Ref<eng::AudioSource>(gameObject().getComponent<eng::AudioSource>());
  eng::InputActionAsset* actions = eng::gameActions();
  bound_ = actions ? actions->find(action) : nullptr;
  if (!bound_) {
    eng::log::warning("KeySoundTest on '{0}': no input action '{1}'", gameObject().path(), action);
    return;
  }
  boundLife_ = bound_->lifeToken();
  bound_->performed.subscribe(*this, &KeySoundTest::onPerformed);
}

void KeySoundTest::onDisable() {
  // The game's action asset outlives scenes, so the subscription must not.
  if (bound_ && !boundLife_.expired()) bound_->performed.unsubscribe(*this, &KeySoundTest::onPerformed);
  bound_ = nullptr;
}

void KeySoundTest::onPerformed(const eng::ActionContext&) {
  eng::AudioSource* s = source.get();
  const eng::AudioClip* c = clip.get();
  if (!s || !c) return;
  s->playOneShot(*c, volumeScale);
  // Counts plays, not presses: a press without a source or a clip has returned above.
  ++plays_;
}

}  // namespace holdout
