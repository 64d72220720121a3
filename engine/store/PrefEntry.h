#pragma once
#include <string>
#include <variant>

namespace eng {

// One stored preference value: an integer or a text.
using PrefValue = std::variant<int, std::string>;

// A key with its value, as the store lists them (for the state dump).
struct PrefEntry {
  std::string key;
  PrefValue value;
  bool operator==(const PrefEntry&) const = default;
};

}  // namespace eng
