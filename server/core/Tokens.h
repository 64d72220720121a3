#pragma once
#include <string>
#include <string_view>

namespace scores {

// A new bearer token: 32 bytes from the kernel's random source, as 64 lowercase hex digits.
std::string NewToken();
// SHA-256 of the token text (32 raw bytes): the only form of a token the database keeps.
std::string TokenHash(std::string_view token);
// Lowercase hex of any bytes.
std::string Hex(std::string_view bytes);
// Compares without an early exit, so the time taken says nothing about where the inputs differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace scores
