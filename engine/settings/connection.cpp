/*
 * Implements the lazy creation and shared ownership of connections, plus the one that reads and
 * rebinds an input binding. An asset keeps one reference and hands out others, so a replaced or
 * destroyed connection lives on while a setting still holds it.
 */
#include "engine/settings/connection.hpp"

#include "engine/core/log.hpp"
#include "engine/input/action.hpp"

namespace eng {

ConnectionBase* ConnectionAsset::getConnection() { return sharedConnection().get(); }

// After a failed make the pointer is still null, so the next call tries again.
std::shared_ptr<ConnectionBase> ConnectionAsset::sharedConnection() {
  if (!connection_) createConnection();
  return connection_;
}

void ConnectionAsset::createConnection() { connection_ = makeConnection(); }

// The next request builds a new connection.
void ConnectionAsset::destroyConnection() { connection_.reset(); }

InputBindingConnection::InputBindingConnection(InputAction& action, int bindingIndex)
    : action_(&action), life_(action.lifeToken()), index_(bindingIndex) {}

// The weak token tells whether the raw pointer may still be used; go through this method rather
// than action_.
InputAction* InputBindingConnection::action() const { return life_.expired() ? nullptr : action_; }

std::string InputBindingConnection::get() {
  InputAction* a = action();
  return a ? a->effectivePath(index_) : std::string();
}

void InputBindingConnection::set(std::string path) {
  InputAction* a = action();
  if (!a) {
    log::warning("Settings: binding connection set to '{0}' after its action was destroyed; ignored", path);
    return;
  }
  // The range test comes first, guarding the calls that take the index. Choosing the default path
  // clears the override instead of storing an identical one.
  if (index_ >= 0 && index_ < a->bindingCount() && !a->isComposite(index_) && path == a->defaultPath(index_))
    a->removeOverride(index_);
  else
    a->overridePath(index_, std::move(path));
}

InputBindingConnectionAsset::InputBindingConnectionAsset(InputActionAsset* actions, std::string actionName,
                                                         int bindingIndex)
    : actions_(actions), actionName_(std::move(actionName)), index_(bindingIndex) {}

// Returns null when there is no action asset or it has no action of that name.
std::shared_ptr<ConnectionBase> InputBindingConnectionAsset::makeConnection() {
  InputAction* a = actions_ ? actions_->find(actionName_) : nullptr;
  if (!a) {
    log::warning("Settings: no input action '{0}' for a binding connection", actionName_);
    return nullptr;
  }
  return std::make_shared<InputBindingConnection>(*a, index_);
}

}  // namespace eng
