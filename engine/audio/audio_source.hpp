#pragma once
// Components that make and hear sound. A source plays one clip at a time with play() (a new play()
// replaces it) and any number of overlapping one-shots; all of them follow its transform, volume, pitch
// and bus while they sound. The listener (on the camera) is the ear: the first live one is used.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"

namespace eng {

class AudioSource : public Component {
 public:
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 4.f;

  ~AudioSource() override;

  void setClip(const AudioClip*);   // a different clip stops the one playing
  const AudioClip* clip() const { return clip_.get(); }
  void setLoop(bool);
  bool loop() const { return loop_; }
  void setSpatial(bool);
  bool spatial() const { return spatial_; }
  // How 3D a spatial source sounds: 0 flat, 1 fully placed and attenuated. Setting it sets spatial to blend > 0.
  void setSpatialBlend(float);
  float spatialBlend() const { return spatial_ ? spatialBlend_ : 0.f; }
  void setVolume(float);            // clamped to [0, 1]; NaN is ignored with a log line
  float volume() const { return volume_; }
  void setPitch(float);             // clamped to [kMinPitch, kMaxPitch]; NaN is ignored with a log line
  float pitch() const { return pitch_; }
  void setBus(std::string_view);    // a mixer bus; empty or unknown plays on "Master"
  const std::string& bus() const { return bus_; }
  // 3D range: full volume within minDistance, then minDistance / distance, no quieter beyond maxDistance.
  void setMinDistance(float);
  float minDistance() const { return minDistance_; }
  void setMaxDistance(float);
  float maxDistance() const { return maxDistance_; }
  void setPlayOnAwake(bool b) { playOnAwake_ = b; }
  bool playOnAwake() const { return playOnAwake_; }

  void play();                      // restarts the clip, replacing what play() started before
  void stop();                      // the clip and every one-shot of this source
  bool isPlaying() const;           // the clip started by play(); one-shots do not count
  // Overlaps and cuts nothing: takes a free voice, or the oldest one-shot's when all are busy.
  void playOneShot(const AudioClip& clip, float volumeScale = 1);
  int activeVoices() const;         // the clip and one-shots sounding now

  static void describe(Fields<AudioSource>& f);
  void validate(LoadReport&) override;
  void onEnable() override;
  void onDisable() override;

 private:
  AssetRef<const AudioClip> clip_;
  bool playOnAwake_ = false;
  bool loop_ = false;
  bool spatial_ = false;
  float spatialBlend_ = 1;
  float volume_ = 1;
  float pitch_ = 1;
  std::string bus_;
  float minDistance_ = 1;
  float maxDistance_ = 500;
};

class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace eng
