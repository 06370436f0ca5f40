#pragma once
// Ownership of a registered callback: the registration ends when the Subscription is disposed, destroyed
// or overwritten by a move. Move-only; an empty Subscription owns nothing.
#include <functional>
#include <utility>

namespace eng {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  ~Subscription() { dispose(); }
  Subscription(Subscription&& o) noexcept : end_(std::exchange(o.end_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      dispose();
      end_ = std::exchange(o.end_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void dispose() {
    if (auto end = std::exchange(end_, {})) end();
  }
  bool active() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

}  // namespace eng
