#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace eng {

class Component;
class FieldSet;

// What the engine knows of a component class: its name in files, its execution order and its fields.
struct ComponentType {
  std::string name;
  int order = 0;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;   // empty for abstract or unregistered classes
  const FieldSet* fields = nullptr;                     // null when the class declares none
  bool registered = false;
};

}  // namespace eng
