#pragma once
// A process-wide instance that another can stand in for: the asset store and the registry. The current one
// is the one made current last that still lives, else the program's own, made on first use. A test world
// makes its own current and drops it at the end, so that nothing it held reaches the next test.
#include <atomic>

namespace eng::detail {

template <class T>
class CurrentInstance {
 public:
  // Call on the main thread while no scene loads in the background (the loader's worker reads it).
  void makeCurrent() {
    T* was = current_.load();
    if (was == self_) return;
    previous_ = was;
    current_.store(self_);
  }
  static T& current() {
    if (T* t = current_.load()) return *t;
    static T program;
    return program;
  }

 protected:
  explicit CurrentInstance(T* self) : self_(self) {}
  ~CurrentInstance() {
    if (current_.load() == self_) current_.store(previous_);   // the one made current before comes back
  }

 private:
  static inline std::atomic<T*> current_{nullptr};
  T* self_;
  T* previous_ = nullptr;
};

}  // namespace eng::detail
