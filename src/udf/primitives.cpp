/*
 * Low-level UDF descriptor helpers: tag setup and finishing (CRC and checksum), timestamps,
 * character-set and entity identifiers, and d-string fields. Callers set a tag with SetTag, fill
 * in the descriptor, and call FinishDescriptorTag last, because both the CRC and the checksum
 * depend on the finished bytes.
 */
#include "udf/primitives.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace corvane::udf {

std::uint16_t UpdateCrc(std::uint16_t crc, std::uint8_t byte, std::uint16_t polynomial) {
  unsigned value = crc;
  // The input byte is placed in the top 8 bits and fed in most significant bit first. Each step
  // shifts the CRC left and applies the polynomial when the top bit of CRC xor data is set.
  unsigned d = static_cast<unsigned>(byte) << 8;
  for (int i = 0; i < 8; ++i) {
    if ((value ^ d) & 0x8000)
      value = (value << 1) ^ polynomial;
    else
      value <<= 1;
    d <<= 1;
  }
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint16_t Crc(const std::uint8_t* bytes, std::size_t length) {
  // Starts from 0, with no final inversion.
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) crc = UpdateCrc(crc, bytes[i], kCrcPolynomial);
  return crc;
}

void FinishDescriptorTag(void* buffer, std::uint16_t crcLength) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  auto* tag = reinterpret_cast<DescriptorTag*>(bytes);
  // The CRC covers crcLength bytes after the 16-byte tag. It must be set before the checksum,
  // because the checksum sums these tag bytes too.
  tag->descriptorCrc = Crc(bytes + sizeof(DescriptorTag), crcLength);
  tag->descriptorCrcLength = crcLength;
  tag->tagChecksum = 0;
  unsigned sum = 0;
  // Byte 4 is the checksum itself and is left out. The sum of the other 15 tag bytes is kept
  // modulo 256.
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += bytes[i];
  tag->tagChecksum = static_cast<std::uint8_t>(sum & 0xFF);
}

void SetTag(DescriptorTag& tag, std::uint16_t identifier, std::uint32_t location) {
  tag.tagIdentifier = identifier;
  tag.descriptorVersion = kDescriptorVersion;
  tag.reserved = 0;
  tag.tagSerialNumber = 0;
  tag.tagLocation = location;
}

void SetTimestamp(Timestamp& ts, int year, int month, int day, int hour, int minute, int second) {
  ts.typeAndTimezone = kTimeZone;
  ts.year = static_cast<std::uint16_t>(year);
  ts.month = static_cast<std::uint8_t>(month);
  ts.day = static_cast<std::uint8_t>(day);
  ts.hour = static_cast<std::uint8_t>(hour);
  ts.minute = static_cast<std::uint8_t>(minute);
  ts.second = static_cast<std::uint8_t>(second);
  // The sub-second fields are always zero.
  ts.centiseconds = 0;
  ts.hundredsOfMicroseconds = 0;
  ts.microseconds = 0;
}

void SetTimestampFromIntegers(Timestamp& ts, std::int32_t date, std::int32_t time) {
  int year = date / 10000;
  // Example: time 90507 splits into hour 9, minute 5 and second 7; the date splits the same way
  // into year, month and day.
  int month = (date - year * 10000) / 100;
  int day = date - year * 10000 - month * 100;
  int hour = time / 10000;
  int minute = (time - hour * 10000) / 100;
  int second = time - hour * 10000 - minute * 100;
  SetTimestamp(ts, year, month, day, hour, minute, second);
}

void SetCharspec(Charspec& cs) {
  std::memset(&cs, 0, sizeof cs);
  cs.characterSetType = 0;
  std::memcpy(cs.characterSetInfo, "OSTA Compressed Unicode", 23);
}

void SetEntityId(EntityId& id, std::uint8_t flags, const char* identifier, const std::uint8_t* suffix,
                 std::size_t suffixLength) {
  std::memset(&id, 0, sizeof id);
  id.flags = flags;
  // The identifier and the suffix are each cut to their field, and the rest of the record stays
  // zero.
  std::memcpy(id.identifier, identifier, std::min<std::size_t>(std::strlen(identifier), sizeof id.identifier));
  if (suffix) std::memcpy(id.identifierSuffix, suffix, std::min(suffixLength, sizeof id.identifierSuffix));
}

void SetOstaDomain(EntityId& id) {
  static const std::uint8_t suffix[] = {0x02, 0x01, 0x03};
  SetEntityId(id, 0, "*OSTA UDF Compliant", suffix, sizeof suffix);
}

void SetImplementationId(EntityId& id) { SetEntityId(id, 0, kImplementationName, nullptr, 0); }

void SetUdfRegid(EntityId& id, const char* identifier) {
  static const std::uint8_t suffix[] = {0x02, 0x01};
  SetEntityId(id, 0, identifier, suffix, sizeof suffix);
}

void PutDstring16(std::uint8_t* field, std::size_t fieldSize, const std::string& text) {
  std::memset(field, 0, fieldSize);
  // A d-string of n bytes holds (n - 2) / 2 UCS-2 characters.
  std::string fitted = CutToUcs2Units(text, (fieldSize - 2) / 2);
  std::uint8_t converted[2 * kUcs2WorkUnits] = {};
  std::size_t bytes = ToUcs2BigEndian(converted, fitted.c_str());
  // Byte 0 is compression ID 16. The last byte records the used length, compression byte included:
  // "abc" converts to 6 bytes, so it records 7.
  field[0] = 16;
  std::memcpy(field + 1, converted, bytes);
  field[fieldSize - 1] = static_cast<std::uint8_t>(bytes + 1);
}

void PutDstring8(std::uint8_t* field, std::size_t fieldSize, const std::string& text) {
  std::memset(field, 0, fieldSize);
  // The bytes are copied as they are, at most fieldSize - 2 of them, which keeps the first and
  // last bytes free for the ID and the length.
  std::size_t n = std::min(text.size(), fieldSize - 2);
  field[0] = 8;
  std::memcpy(field + 1, text.data(), n);
  field[fieldSize - 1] = static_cast<std::uint8_t>(n + 1);
}

}  // namespace corvane::udf
