#pragma once
// An int that is not stored as itself, so a memory scanner looking for the score finds nothing. It is no
// security boundary: the key sits right beside the value. Arithmetic saturates instead of overflowing.
#include <climits>
#include <cstdint>

namespace eng {

class ObscuredInt {
 public:
  ObscuredInt(int v = 0) { store(v); }   // implicit on purpose: it stands in for an int
  ObscuredInt(const ObscuredInt& o) { store(o.get()); }
  ObscuredInt& operator=(const ObscuredInt& o) {
    store(o.get());
    return *this;
  }
  ObscuredInt& operator=(int v) {
    store(v);
    return *this;
  }

  operator int() const { return get(); }   // comparisons and arithmetic go through int
  int get() const { return static_cast<int>(masked_ ^ key_); }

  ObscuredInt& operator+=(int d) {
    store(add(get(), d));
    return *this;
  }
  ObscuredInt& operator-=(int d) {
    store(d == INT_MIN ? add(add(get(), INT_MAX), 1) : add(get(), -d));
    return *this;
  }
  ObscuredInt& operator++() { return *this += 1; }
  ObscuredInt& operator--() { return *this -= 1; }
  int operator++(int) {
    int old = get();
    *this += 1;
    return old;
  }
  int operator--(int) {
    int old = get();
    *this -= 1;
    return old;
  }

 private:
  static int add(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
  }
  static std::uint32_t nextKey(const void* self) {
    // A cheap xorshift stirred with the address; every write gets a fresh key.
    thread_local std::uint32_t state = 0x9E3779B9u;
    state ^= static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(self) >> 3);
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    if (state == 0) state = 0x9E3779B9u;
    return state;
  }
  void store(int v) {
    key_ = nextKey(this);
    masked_ = static_cast<std::uint32_t>(v) ^ key_;
  }

  std::uint32_t masked_ = 0;
  std::uint32_t key_ = 0;
};

}  // namespace eng
