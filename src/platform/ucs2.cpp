/*
 * Converts code-page text to big-endian UCS-2 through the platform's UTF-16 conversion, and finds
 * cut points that never split a multi-byte character. The cut functions walk the text one
 * character at a time with NextBoundary. CutToUcs2Units measures each character by converting it
 * on its own with Ucs2Units.
 */
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace corvane {

std::size_t ToUcs2BigEndian(std::uint8_t* destination, const char* text) {
  // Zero-filled work area of kUcs2WorkUnits units. The conversion is given this capacity, and only
  // the unit count it returns is copied out.
  char16_t work[kUcs2WorkUnits] = {};
  std::size_t units = platform::MultiByteToUtf16(text, work, kUcs2WorkUnits);
  for (std::size_t i = 0; i < units; ++i) {
    destination[2 * i] = static_cast<std::uint8_t>(work[i] >> 8);
    destination[2 * i + 1] = static_cast<std::uint8_t>(work[i] & 0xFF);
  }
  return units * 2;
}

std::size_t ToUcs2BigEndian(std::uint8_t* buffer) {
  // The text is copied before converting because the output overwrites the very bytes it is read
  // from.
  std::string text(reinterpret_cast<const char*>(buffer));
  return ToUcs2BigEndian(buffer, text.c_str());
}

std::size_t Ucs2Units(const std::string& text) {
  std::vector<char16_t> work(text.size() + 1);
  return platform::MultiByteToUtf16(text.c_str(), work.data(), work.size());
}

// Character boundaries: a cut never splits a multi-byte character of the
// code page (a UTF-8 sequence, or a lead byte and its trail byte).
static std::size_t NextBoundary(const std::string& text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // A lead byte takes its trail byte with it, clipped to the end of the text.
  if (platform::IsLeadByte(text[i])) return std::min(text.size(), i + 2);
  std::size_t j = i + 1;
  // A byte at 0xC0 or above starts a UTF-8 sequence. Up to three following bytes of the form
  // 10xxxxxx join it, so a sequence spans at most four bytes.
  if (c >= 0xC0) {
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80 && j - i < 4) ++j;
  }
  return j;
}

std::string CutToBytes(const std::string& text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = NextBoundary(text, end);
    // Example: maxBytes 3 on "ab" followed by a two-byte character stops at boundary 2, because
    // the next boundary is 4.
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string CutToUcs2Units(const std::string& text, std::size_t maxUnits) {
  std::size_t end = 0;
  std::size_t units = 0;
  while (end < text.size()) {
    std::size_t next = NextBoundary(text, end);
    std::size_t add = Ucs2Units(text.substr(end, next - end));
    // An unconvertible character still counts as one unit, so the limit still bounds it and the
    // loop keeps advancing.
    if (add == 0) add = 1;
    if (units + add > maxUnits) break;
    units += add;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace corvane
