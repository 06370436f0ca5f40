#pragma once
#include <string>
#include <vector>

#include "engine/core/object.hpp"

namespace eng {

// A loaded scene: its root objects in creation order. The persistent scene survives single-mode loads.
class Scene {
 public:
  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  bool isPersistent() const { return persistent_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<GameObject*>& roots() const { return roots_; }
  int handle() const { return handle_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  std::string file_;
  bool persistent_ = false;
  bool loaded_ = true;
  int handle_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<std::shared_ptr<detail::CoState>> tasks_;
};

}  // namespace eng
