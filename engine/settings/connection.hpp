#pragma once
// Connections carry a setting's value to the system it controls (a mixer parameter, the render scale, an
// input binding) and report changes made there. A ConnectionAsset builds one and owns it; settings share
// it, so destroying the asset's connection never leaves a setting pointing at nothing.
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/asset.hpp"
#include "engine/core/event.hpp"

namespace eng {

class InputAction;
class InputActionAsset;

class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  virtual const std::type_info& valueType() const = 0;
};

template <class T>
class Connection : public ConnectionBase {
 public:
  virtual T get() = 0;
  virtual void set(T) = 0;
  // Raised by the connection when its value changes from elsewhere.
  Event<T> changed;
  const std::type_info& valueType() const override { return typeid(T); }
};

class ConnectionAsset : public Asset {
 public:
  // Creates the connection on first use; null when it cannot be made.
  virtual ConnectionBase* getConnection();
  // Makes a new connection, replacing the current one.
  virtual void createConnection();
  virtual void destroyConnection();
  std::shared_ptr<ConnectionBase> sharedConnection();
  // Null when there is none or its value type is not T.
  template <class T>
  std::shared_ptr<Connection<T>> connectionAs() {
    return std::dynamic_pointer_cast<Connection<T>>(sharedConnection());
  }

 protected:
  virtual std::shared_ptr<ConnectionBase> makeConnection() = 0;

 private:
  std::shared_ptr<ConnectionBase> connection_;
};

// The effective path of one binding of an action. Setting it rebinds the action (overridePath; the default
// path removes the override). Reads "" and ignores sets once the action is gone.
class InputBindingConnection : public Connection<std::string> {
 public:
  InputBindingConnection(InputAction& action, int bindingIndex);
  std::string get() override;
  void set(std::string path) override;
  InputAction* action() const;   // null once the action is gone
  int bindingIndex() const { return index_; }

 private:
  InputAction* action_;
  std::weak_ptr<void> life_;
  int index_;
};

// Builds an InputBindingConnection for an action named in an action asset ("Action" or "Map/Action").
class InputBindingConnectionAsset : public ConnectionAsset {
 public:
  InputBindingConnectionAsset(InputActionAsset* actions, std::string actionName, int bindingIndex);

 protected:
  std::shared_ptr<ConnectionBase> makeConnection() override;

 private:
  InputActionAsset* actions_;
  std::string actionName_;
  int index_;
};

}  // namespace eng
