#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

struct Colors;

// One panel of the background column. Panels form a doubly linked column (prev below, next above);
// the panel present at scene load is the bottom one and is never removed.
class BgElement : public eng::Behaviour<BgElement> {
 public:
  using NoSubclasses = BgElement;
  BgElement();
  // A clone never inherits the bottom-panel mark.
  BgElement(const BgElement& other);

  // This panel's palette; shared with whoever made it (a fresh set per panel, see Level).
  std::shared_ptr<Colors> colors;
  // The panel stacked on this one; the panel itself until one is stacked.
  eng::Ref<BgElement> next;
  // The panel this one was stacked on; the panel itself for the bottom panel.
  eng::Ref<BgElement> prev;

  // The panel whose palette opens a round: always the bottom panel.
  static eng::Ref<BgElement> nearest;
  // Every panel that existed when the latest panel woke up; read only by GetNearest.
  static std::vector<eng::Ref<BgElement>> collection;
  // Set once a panel has been marked as the bottom one; never cleared while the game runs.
  static bool firstFlag;

  // The panel of `collection` closest to the block in (x, y); the earlier one wins a tie.
  // nullptr when the collection holds no live panel. Does not change `nearest`.
  static BgElement* GetNearest();
  // Process-wide state back to a fresh launch (tests build many scenes in one process).
  static void ResetStatics();

  // True only for the bottom panel.
  bool isFirst() const { return first_; }

  // Panels more than this far below the block are removed (strictly more).
  static constexpr float kKeepDistance = 100.0f;

 protected:
  void Awake() override;
  void Update() override;
  void Remap(const eng::CloneMap& map) override;

 private:
  bool first_ = false;
  // This panel's world y and the chain stamp it was read at: panels seldom move, and the stamp
  // tells when one has.
  bool ownKnown_ = false;
  uint64_t ownStamp_ = 0;
  float ownY_ = 0.0f;
};

}  // namespace game
