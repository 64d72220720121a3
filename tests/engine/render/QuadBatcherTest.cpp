#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/QuadBatcher.h"
#include "engine/render/Texture.h"

namespace {

using eng::DrawQuad;
using eng::QuadBatcher;

std::vector<std::shared_ptr<eng::Texture>> Textures(int n) {
  std::vector<std::shared_ptr<eng::Texture>> out;
  for (int i = 0; i < n; ++i) out.push_back(eng::Texture::FromPixels(1, 1, {}, "t" + std::to_string(i)));
  return out;
}

DrawQuad Quad(const eng::Texture* main, const eng::Texture* mask = nullptr,
              eng::QuadMode mode = eng::QuadMode::Sprite) {
  DrawQuad q;
  q.mainTexture = main;
  q.maskTexture = mask;
  q.mode = mode;
  for (int c = 0; c < 4; ++c) {
    q.position[c] = {eng::kCorner01[c][0], eng::kCorner01[c][1]};
    q.uv[c] = q.position[c];
    q.color[c] = eng::Color(1.0f);
  }
  return q;
}

TEST(CornerUv, OffsetPlusCornerTimesScale) {
  EXPECT_EQ(eng::CornerUv({0.0f, 0.3f}, {1.0f, 0.7f}, {1.0f, 1.0f}), eng::Vec2(1.0f, 1.0f));
  EXPECT_EQ(eng::CornerUv({0.25f, 0.0f}, {2.0f, 3.0f}, {0.0f, 0.0f}), eng::Vec2(0.25f, 0.0f));
  EXPECT_EQ(eng::CornerUv({0.5f, -1.0f}, {2.0f, 3.0f}, {1.0f, 1.0f}), eng::Vec2(2.5f, 2.0f));
}

TEST(QuadBatcher, QuadsSharingTexturesAndModesGoIntoOneDrawCall) {
  auto t = Textures(3);
  std::vector<DrawQuad> quads;
  // World quads with texture + mask, sprites, untextured panels and glyphs, interleaved.
  for (int i = 0; i < 10; ++i) {
    quads.push_back(Quad(t[0].get(), t[1].get(), eng::QuadMode::World));
    quads.push_back(Quad(t[2].get()));
    quads.push_back(Quad(nullptr, nullptr, eng::QuadMode::World));
    quads.push_back(Quad(t[2].get(), nullptr, eng::QuadMode::AlphaGlyph));
  }
  QuadBatcher b;
  b.Build(quads);
  ASSERT_EQ(b.batches().size(), 1u);
  EXPECT_EQ(b.batches()[0].quadCount, 40);
  EXPECT_EQ(b.batches()[0].slotCount, 4);  // white + three textures
  EXPECT_EQ(b.quadCount(), 40);
  ASSERT_EQ(b.vertices().size(), 160u);
  // Slots and modes travel per vertex.
  EXPECT_EQ(b.vertices()[0].mainSlot, 1);
  EXPECT_EQ(b.vertices()[0].maskSlot, 2);
  EXPECT_EQ(b.vertices()[0].mode, 0);
  EXPECT_EQ(b.vertices()[4].mainSlot, 3);
  EXPECT_EQ(b.vertices()[4].maskSlot, 0);
  EXPECT_EQ(b.vertices()[8].mainSlot, 0);
  EXPECT_EQ(b.vertices()[12].mode, 2);
}

TEST(QuadBatcher, RunningOutOfSamplerSlotsStartsANewBatchAndKeepsOrder) {
  auto t = Textures(10);
  std::vector<DrawQuad> quads;
  for (int i = 0; i < 10; ++i) quads.push_back(Quad(t[static_cast<size_t>(i)].get()));
  QuadBatcher b;
  b.Build(quads);
  ASSERT_EQ(b.batches().size(), 2u);
  EXPECT_EQ(b.batches()[0].firstQuad, 0);
  EXPECT_EQ(b.batches()[0].quadCount, 7);
  EXPECT_EQ(b.batches()[1].firstQuad, 7);
  EXPECT_EQ(b.batches()[1].quadCount, 3);
  EXPECT_EQ(b.batches()[1].slots[1], t[7].get());
  EXPECT_EQ(b.vertices()[7 * 4].mainSlot, 1);
}

TEST(QuadBatcher, AQuadWithTwoNewTexturesNeverSplitsAcrossBatches) {
  auto t = Textures(8);
  std::vector<DrawQuad> quads;
  for (int i = 0; i < 6; ++i) quads.push_back(Quad(t[static_cast<size_t>(i)].get()));
  quads.push_back(Quad(t[6].get(), t[7].get(), eng::QuadMode::World));  // needs two slots, one is left
  QuadBatcher b;
  b.Build(quads);
  ASSERT_EQ(b.batches().size(), 2u);
  EXPECT_EQ(b.batches()[1].firstQuad, 6);
  EXPECT_EQ(b.batches()[1].slotCount, 3);
  EXPECT_EQ(b.vertices()[6 * 4].mainSlot, 1);
  EXPECT_EQ(b.vertices()[6 * 4].maskSlot, 2);
}

TEST(QuadBatcher, ColoursAreClampedToBytes) {
  DrawQuad q = Quad(nullptr);
  q.color[0] = {2.0f, -1.0f, 0.5f, 1.0f};
  QuadBatcher b;
  b.Build({q});
  EXPECT_EQ(b.vertices()[0].r, 255);
  EXPECT_EQ(b.vertices()[0].g, 0);
  EXPECT_EQ(b.vertices()[0].b, 128);
  b.Build({});
  EXPECT_TRUE(b.batches().empty());
  EXPECT_TRUE(b.vertices().empty());
}

}  // namespace
