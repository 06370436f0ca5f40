/*
 * Collects control and device changes in one list and pushes them into the input queue on poll().
 * The device is stamped on a control change when it is set, so a later setDevice leaves the
 * changes already waiting as they were. Cursor calls only overwrite the recorded lock and
 * visibility.
 */
#include "engine/input/fake_backend.hpp"

#include "engine/input/control_path.hpp"

namespace eng {

FakeInputBackend::FakeInputBackend() {
  device_.product = "Fake";
  device_.id = 0;
}

DeviceInfo FakeInputBackend::deviceFor(std::string_view path) const {
  DeviceInfo d = device_;
  if (!useDevice_) d.cls = deviceClassOf(path);
  return d;
}

void FakeInputBackend::set(std::string_view path, float value) {
  pending_.push_back({Pending::Scalar, std::string(path), {value, 0.f}, deviceFor(path), DeviceChange::Other});
}

void FakeInputBackend::set2(std::string_view path, vec2 value) {
  pending_.push_back({Pending::Vector, std::string(path), value, deviceFor(path), DeviceChange::Other});
}

void FakeInputBackend::deviceChange(const DeviceInfo& d, DeviceChange change) {
  pending_.push_back({Pending::Device, {}, vec2(0.f), d, change});
}

void FakeInputBackend::poll() {
  ++polls_;
  std::vector<Pending> batch;
  // Taking the list out before pushing means a change is delivered by one poll and not repeated by
  // the next.
  batch.swap(pending_);
  for (const Pending& p : batch) {
    switch (p.type) {
      case Pending::Scalar: input::pushControl(p.path, p.value.x, p.device); break;
      case Pending::Vector: input::pushControl2(p.path, p.value, p.device); break;
      case Pending::Device: input::pushDeviceChange(p.device, p.change); break;
    }
  }
}

void FakeInputBackend::applyCursor(CursorLock lock, bool visible) {
  lock_ = lock;
  visible_ = visible;
}

}  // namespace eng
