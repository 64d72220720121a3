#pragma once
#include <string>

namespace eng {

class Log;
class Texture;

// Writes a texture's pixels (bottom row first, as kept) as a PNG with the top row first.
// False, with one warning in the log, when the file cannot be written.
bool SavePng(const Texture& texture, const std::string& path, Log& log);

}  // namespace eng
