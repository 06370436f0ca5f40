/*
 * Keeps one live audio source for interface sounds behind a static instance slot.
 * EnsureAudioManager creates the object on demand, awake claims the slot and finds or adds the
 * source, and PlayOneShot then plays through it.
 */
#include "frontend/ui_audio_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace holdout {

namespace {
eng::InstanceSlot<UIAudioManager>& managerSlot() {
  static eng::InstanceSlot<UIAudioManager> s;
  return s;
}
}  // namespace

UIAudioManager* UIAudioManager::Instance() { return managerSlot().get(); }

void UIAudioManager::EnsureAudioManager() {
  if (Instance()) return;
  eng::GameObject& g = eng::createObject("UIAudioManager");
  g.addComponent<UIAudioManager>();
}

void UIAudioManager::awake() {
  // A second instance loses the claim and destroys its whole object. It returns with claimed_
  // still false, so its onDestroy leaves the winner's slot alone.
  if (!managerSlot().claim(*this)) {
    eng::destroy(gameObject());
    return;
  }
  claimed_ = true;
  eng::AudioSource* source = gameObject().getComponent<eng::AudioSource>();
  if (!source) {
    source = &gameObject().addComponent<eng::AudioSource>();
    source->setBus("UI");
  }
  audioSource = eng::Ref<eng::AudioSource>(source);
}

void UIAudioManager::onDestroy() {
  if (claimed_) managerSlot().release(*this);
}

void UIAudioManager::PlayOneShot(const eng::AudioClip& clip, float pitch) {
  eng::AudioSource* s = audioSource.get();
  if (!s) return;
  s->setPitch(pitch);
  s->playOneShot(clip);
}

}  // namespace holdout
