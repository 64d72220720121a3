#pragma once
#include <string>
#include <string_view>

namespace eng {

// MD5 (RFC 1321) of the bytes, as 32 lowercase hexadecimal digits. Not for security, only for
// spotting edited data. Returns an empty text if the crypto library offers no MD5 (an empty text
// never equals a digest, so callers treat it as a mismatch).
std::string Md5Hex(std::string_view bytes);

}  // namespace eng
