// Conversion of code-page strings to the UCS-2 big-endian form that Joliet
// identifiers and UDF d-strings record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// Work-buffer size of the conversion, in UCS-2 units.
inline constexpr std::size_t kUcs2WorkUnits = 260;

// Converts text up to its terminating zero and writes the units, high byte
// first, without a terminator to destination. Returns the byte count (twice
// the unit count); 0 for an empty or unconvertible text. The destination
// must hold twice the text's byte length.
std::size_t ToUcs2BigEndian(std::uint8_t* destination, const char* text);
// In-place form: buffer holds a zero-terminated text, which is read first.
std::size_t ToUcs2BigEndian(std::uint8_t* buffer);
// Number of UCS-2 units of a text (0 when it cannot be converted).
std::size_t Ucs2Units(const std::string& text);

// Longest prefix of text, ending on a character boundary, whose UCS-2 form
// holds at most maxUnits units.
std::string CutToUcs2Units(const std::string& text, std::size_t maxUnits);
// Longest prefix of text, ending on a character boundary, of at most maxBytes bytes.
std::string CutToBytes(const std::string& text, std::size_t maxBytes);

}  // namespace corvane
