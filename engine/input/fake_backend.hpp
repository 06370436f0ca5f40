#pragma once
// A backend for tests: changes are held until the next poll, as a real device's would be, then pushed in
// the order they were made. Cursor requests are recorded.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.hpp"

namespace eng {

class FakeInputBackend : public InputBackend {
 public:
  FakeInputBackend();

  // The device the control changes come from; by default id 0, product "Fake", its class taken from
  // each path.
  void setDevice(DeviceInfo d) { device_ = std::move(d); useDevice_ = true; }

  void set(std::string_view path, float value);
  void set2(std::string_view path, vec2 value);
  void press(std::string_view path) { set(path, 1.f); }
  void release(std::string_view path) { set(path, 0.f); }
  void deviceChange(const DeviceInfo& d, DeviceChange change);

  void poll() override;
  void applyCursor(CursorLock lock, bool visible) override;

  int pollCount() const { return polls_; }
  CursorLock lastLock() const { return lock_; }
  bool lastVisible() const { return visible_; }

 private:
  struct Pending {
    enum Type { Scalar, Vector, Device } type;
    std::string path;
    vec2 value{0.f};
    DeviceInfo device;
    DeviceChange change = DeviceChange::Other;
  };
  DeviceInfo deviceFor(std::string_view path) const;
  std::vector<Pending> pending_;
  DeviceInfo device_;
  bool useDevice_ = false;
  int polls_ = 0;
  CursorLock lock_ = CursorLock::None;
  bool visible_ = true;
};

}  // namespace eng
