#pragma once
#include <cstdint>
#include <string>

namespace eng {
class Engine;
class Transform;
}  // namespace eng

namespace app {

// A running digest of the game's state, frame by frame: round state and score, the block's (while
// not under physics) and the camera's placement, the random source, the clock. Two runs that part in any frame part
// here for good, even when they end on the same score. Call Update after every frame.
class StateFingerprint {
 public:
  void Update(eng::Engine& engine);
  // 16 lowercase hexadecimal digits.
  std::string Hex() const { return Hex(hash_); }
  // The digest as a number, to keep per frame and spell out with Hex only when a replay is cut.
  uint64_t value() const { return hash_; }
  static std::string Hex(uint64_t value);

 private:
  void Mix(uint64_t v) { hash_ = (hash_ ^ v) * 0x100000001b3ULL; }
  void MixFloat(float f);
  void MixPlacement(const eng::Transform& t);
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace app
