/*
 * Stores ignored layer pairs as one bit mask per layer, writing both rows so the order of a pair
 * never matters.
 */
#include "engine/physics/LayerCollisionMatrix.h"

namespace eng {

bool LayerCollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b) || Ignores(a, b) == ignore) return false;
  const uint32_t bitA = 1u << a;
  const uint32_t bitB = 1u << b;
  auto& rowA = ignored_[static_cast<size_t>(a)];
  auto& rowB = ignored_[static_cast<size_t>(b)];
  // Ignoring layers 1 and 3 sets bit 3 in row 1 and bit 1 in row 3.
  rowA = ignore ? (rowA | bitB) : (rowA & ~bitB);
  rowB = ignore ? (rowB | bitA) : (rowB & ~bitA);
  return true;
}

bool LayerCollisionMatrix::Ignores(int a, int b) const {
  if (!Valid(a) || !Valid(b)) return false;
  return (ignored_[static_cast<size_t>(a)] >> b) & 1u;
}

}  // namespace eng
