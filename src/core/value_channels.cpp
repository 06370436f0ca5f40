#include "core/value_channels.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/fields.hpp"

namespace holdout {

void BoolVariable::describe(eng::Fields<BoolVariable>& f) { f.field("value", &BoolVariable::value); }

void Vector2Variable::describe(eng::Fields<Vector2Variable>& f) { f.field("value", &Vector2Variable::value); }

namespace {
// Channels are assets, which the scene loader's worker may create; the reset runs on the main thread.
// Never freed: the asset store outlives any static made after it, and its channels unregister at exit.
struct LiveChannels {
  std::mutex mutex;
  std::vector<BoolVariable*> bools;
  std::vector<Vector2Variable*> vectors;
};
LiveChannels& live() {
  static LiveChannels* l = new LiveChannels;
  return *l;
}
template <class T>
void forget(std::vector<T*>& list, T* p) {
  list.erase(std::remove(list.begin(), list.end(), p), list.end());
}
}  // namespace

BoolVariable::BoolVariable() {
  std::lock_guard lock(live().mutex);
  live().bools.push_back(this);
}

BoolVariable::~BoolVariable() {
  std::lock_guard lock(live().mutex);
  forget(live().bools, this);
}

void BoolVariable::SetValue(bool v) {
  value = v;
  OnValueChanged.raise(v);
}

Vector2Variable::Vector2Variable() {
  std::lock_guard lock(live().mutex);
  live().vectors.push_back(this);
}

Vector2Variable::~Vector2Variable() {
  std::lock_guard lock(live().mutex);
  forget(live().vectors, this);
}

void resetTouchChannels() {
  std::lock_guard lock(live().mutex);
  for (BoolVariable* b : live().bools) b->value = false;
  for (Vector2Variable* v : live().vectors) v->value = eng::vec2(0.f);
}

}  // namespace holdout
