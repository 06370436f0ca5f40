#pragma once
// What a header needs to declare a type's serialized fields,
//
//   static void describe(eng::Fields<GunData>& f);
//
// with the body in the .cpp file, which includes engine/core/fields.hpp (and with it nlohmann/json). A
// base class's template describe may stay in its header on this alone: its body is compiled where a
// derived describe calls it, in a .cpp that sees the whole of fields.hpp.
namespace eng {

template <class T> class Fields;

}  // namespace eng
