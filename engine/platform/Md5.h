#pragma once
#include <string>
#include <string_view>

namespace eng {

// MD5 (RFC 1321) of the bytes, as 32 lowercase hexadecimal digits. Not for security, only for
// spotting edited data.
std::string Md5Hex(std::string_view bytes);

}  // namespace eng
