// UDF building blocks: tag finishing, CRC, timestamps, charspecs,
// d-strings and entity identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "udf/udf_structs.h"

namespace corvane::udf {

inline constexpr std::uint16_t kCrcPolynomial = 0x1021;

// One step of the ECMA-167 CRC (x^16 + x^12 + x^5 + 1, MSB first, no reflection).
std::uint16_t UpdateCrc(std::uint16_t crc, std::uint8_t byte, std::uint16_t polynomial);
// CRC of a byte range with initial value 0.
std::uint16_t Crc(const std::uint8_t* bytes, std::size_t length);

// Fills Descriptor CRC, CRC Length and Tag Checksum of the descriptor at
// buffer, whose CRC covers crcLength bytes after the 16-byte tag.
void FinishDescriptorTag(void* buffer, std::uint16_t crcLength);

// Identifier, version 2, serial 0 and location of a tag.
void SetTag(DescriptorTag& tag, std::uint16_t identifier, std::uint32_t location);

void SetTimestamp(Timestamp& ts, int year, int month, int day, int hour, int minute, int second);
// From the file list's yyyymmdd and hhmmss integers.
void SetTimestampFromIntegers(Timestamp& ts, std::int32_t date, std::int32_t time);

// CS0 "OSTA Compressed Unicode".
void SetCharspec(Charspec& cs);

void SetEntityId(EntityId& id, std::uint8_t flags, const char* identifier, const std::uint8_t* suffix,
                 std::size_t suffixLength);
// The entity identifiers the system writes.
void SetOstaDomain(EntityId& id);       // "*OSTA UDF Compliant", 02 01 03
void SetImplementationId(EntityId& id);  // "*Dorvix"
void SetUdfRegid(EntityId& id, const char* identifier);  // suffix 02 01

// Implementation identifier recorded in every UDF structure.
inline constexpr const char* kImplementationName = "*Dorvix";

// d-string with compression ID 16 in a field of fieldSize bytes. A text too
// long for the field is cut at a character boundary to fit.
void PutDstring16(std::uint8_t* field, std::size_t fieldSize, const std::string& text);
// d-string with compression ID 8 (one byte per character).
void PutDstring8(std::uint8_t* field, std::size_t fieldSize, const std::string& text);

}  // namespace corvane::udf
