// Endian-typed fields for on-disc structures. Each is a plain byte array, so
// structures built from them have no padding and alignment 1.
#pragma once

#include <cstdint>
#include <type_traits>

namespace corvane {

template <class T>
struct LittleEndian {
  static_assert(std::is_unsigned_v<T>);
  std::uint8_t bytes[sizeof(T)];
  void set(T value) {
    // Byte 0 is the least significant: Le16 set(0x1234) stores 0x34 then 0x12.
    for (unsigned i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  T get() const {
    T value = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | (T(bytes[i]) << (8 * i)));
    return value;
  }
  LittleEndian& operator=(T value) {
    set(value);
    return *this;
  }
};

template <class T>
struct BigEndian {
  static_assert(std::is_unsigned_v<T>);
  std::uint8_t bytes[sizeof(T)];
  void set(T value) {
    // The most significant byte comes first: Be16 set(0x1234) stores 0x12 then 0x34.
    for (unsigned i = 0; i < sizeof(T); ++i)
      bytes[sizeof(T) - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  T get() const {
    T value = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) value = static_cast<T>((value << 8) | bytes[i]);
    return value;
  }
  BigEndian& operator=(T value) {
    set(value);
    return *this;
  }
};

// ISO 9660 both-byte-order field: little-endian, then big-endian.
template <class T>
struct BothEndian {
  LittleEndian<T> little;
  BigEndian<T> big;
  void set(T value) {
    // Both halves are written from one value, so after set they agree.
    little.set(value);
    big.set(value);
  }
  // Only the little-endian half is read; a big half that disagrees goes unnoticed.
  T get() const { return little.get(); }
  BothEndian& operator=(T value) {
    set(value);
    return *this;
  }
};

using Le16 = LittleEndian<std::uint16_t>;
using Le32 = LittleEndian<std::uint32_t>;
using Le64 = LittleEndian<std::uint64_t>;
using Be16 = BigEndian<std::uint16_t>;
using Be32 = BigEndian<std::uint32_t>;
using Both16 = BothEndian<std::uint16_t>;
using Both32 = BothEndian<std::uint32_t>;

// These sizes are checked at compile time, because any added byte would shift every on-disc field
// that follows.
static_assert(sizeof(Le16) == 2 && sizeof(Le32) == 4 && sizeof(Le64) == 8);
static_assert(sizeof(Both16) == 4 && sizeof(Both32) == 8);
static_assert(alignof(Both32) == 1);

// Bytes per sector: sector n of the image starts at byte n * 2048.
inline constexpr std::uint32_t kSectorSize = 2048;

}  // namespace corvane
