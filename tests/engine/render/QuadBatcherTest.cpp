/*
 * Checks how a list of quads is turned into vertices and draw batches, without a GPU. Build walks
 * the quads in order and keeps adding to the current batch while the main and mask textures agree
 * or a slot is still free. A quad that fits neither starts a new batch, so drawing order is kept
 * even when an earlier batch had the same textures. Each batch then records whether it must blend
 * and whether its mask can be read from the main texture's alpha, and the vertices carry the
 * matching flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/QuadBatcher.h"
#include "engine/render/Texture.h"

namespace {

using eng::DrawQuad;
using eng::QuadBatcher;

// Translucent, so a mask never rides in their alpha and every quad keeps its plain flags.
std::vector<std::shared_ptr<eng::Texture>> Textures(int n) {
  std::vector<std::shared_ptr<eng::Texture>> out;
  for (int i = 0; i < n; ++i)
    out.push_back(eng::Texture::FromPixels(1, 1, {255, 255, 255, 128}, "t" + std::to_string(i)));
  return out;
}

// Builds a unit quad with white, opaque corners. The texture pointers are not owned, so the
// textures must outlive every use of the quad.
DrawQuad Quad(const eng::Texture* main, const eng::Texture* mask = nullptr,
              eng::QuadMode mode = eng::QuadMode::Sprite) {
  DrawQuad q;
  q.mainTexture = main;
  q.maskTexture = mask;
  q.mode = mode;
  for (int c = 0; c < 4; ++c) {
    q.position[c] = {eng::kCorner01[c][0], eng::kCorner01[c][1]};
    // The corners are 0 or 1 on each axis, so the position doubles as a uv that covers the whole
    // texture once.
    q.uv[c] = q.position[c];
    q.color[c] = eng::Color(1.0f);
  }
  return q;
}

TEST(CornerUv, OffsetPlusCornerTimesScale) {
  // On the y axis 0.3 + 1 * 0.7 = 1.0, and on the x axis 0 + 1 * 1 = 1.
  EXPECT_EQ(eng::CornerUv({0.0f, 0.3f}, {1.0f, 0.7f}, {1.0f, 1.0f}), eng::Vec2(1.0f, 1.0f));
  // Corner (0, 0) cancels the scale, which leaves the bare offset.
  EXPECT_EQ(eng::CornerUv({0.25f, 0.0f}, {2.0f, 3.0f}, {0.0f, 0.0f}), eng::Vec2(0.25f, 0.0f));
  // 0.5 + 1 * 2 = 2.5 and -1 + 1 * 3 = 2, so results outside 0..1 are kept and not wrapped.
  EXPECT_EQ(eng::CornerUv({0.5f, -1.0f}, {2.0f, 3.0f}, {1.0f, 1.0f}), eng::Vec2(2.5f, 2.0f));
}

TEST(QuadBatcher, QuadsSharingTexturesGoIntoOneDrawCallWhateverTheirMode) {
  auto t = Textures(2);
  std::vector<DrawQuad> quads;
  // Textured and masked world quads, untextured panels, sprites and glyphs of the same texture.
  for (int i = 0; i < 10; ++i) {
    quads.push_back(Quad(t[0].get(), t[1].get(), eng::QuadMode::World));
    quads.push_back(Quad(nullptr, nullptr, eng::QuadMode::World));
    quads.push_back(Quad(t[0].get()));
    quads.push_back(Quad(t[0].get(), nullptr, eng::QuadMode::AlphaGlyph));
  }
  QuadBatcher b;
  b.Build(quads);
  ASSERT_EQ(b.batches().size(), 1u);
  // Ten rounds of four quads give 40 quads, and four vertices each give 160.
  EXPECT_EQ(b.batches()[0].quadCount, 40);
  EXPECT_EQ(b.batches()[0].mainTexture, t[0].get());
  EXPECT_EQ(b.batches()[0].maskTexture, t[1].get());
  EXPECT_EQ(b.quadCount(), 40);
  ASSERT_EQ(b.vertices().size(), 160u);
  // Texture use and mode travel per vertex.
  EXPECT_EQ(b.vertices()[0].useMain, 1);
  // Vertices 0, 4, 8 and 12 are the first corners of the first four quads: masked world,
  // untextured world, sprite and glyph. The mode values seen there are 0 for World, 1 for Sprite
  // and 2 for AlphaGlyph.
  EXPECT_EQ(b.vertices()[0].useMask, 1);
  EXPECT_EQ(b.vertices()[0].mode, 0);
  EXPECT_EQ(b.vertices()[4].useMain, 0);
  EXPECT_EQ(b.vertices()[4].useMask, 0);
  EXPECT_EQ(b.vertices()[8].useMask, 0);
  EXPECT_EQ(b.vertices()[8].mode, 1);
  EXPECT_EQ(b.vertices()[12].mode, 2);
}

TEST(QuadBatcher, ANewTextureStartsANewBatchAndKeepsTheOrder) {
  auto t = Textures(4);
  const std::vector<DrawQuad> quads = {
      Quad(nullptr),  // joins the first textured quad's batch
      Quad(t[0].get(), t[1].get(), eng::QuadMode::World),
      Quad(t[0].get()),                                    // no mask: fits
      Quad(t[0].get(), t[2].get(), eng::QuadMode::World),  // another mask: new batch
      Quad(t[3].get()),                                    // another main texture: new batch
      Quad(t[3].get(), t[1].get(), eng::QuadMode::World),  // the mask slot was free: fits
      Quad(t[0].get(), t[1].get(), eng::QuadMode::World),  // back to the first: new batch
  };
  QuadBatcher b;
  b.Build(quads);
  ASSERT_EQ(b.batches().size(), 4u);
  // Quads 0 to 2 form the first batch, quad 3 stands alone, quads 4 and 5 share one, and quad 6
  // stands alone although its textures equal those of the first batch.
  const int first[] = {0, 3, 4, 6};
  const int count[] = {3, 1, 2, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b.batches()[i].firstQuad, first[i]) << i;
    EXPECT_EQ(b.batches()[i].quadCount, count[i]) << i;
  }
  EXPECT_EQ(b.batches()[0].mainTexture, t[0].get());
  EXPECT_EQ(b.batches()[1].maskTexture, t[2].get());
  EXPECT_EQ(b.batches()[2].mainTexture, t[3].get());
  // This batch was opened by a quad without a mask and took t[1] from the quad after it.
  EXPECT_EQ(b.batches()[2].maskTexture, t[1].get());
  EXPECT_EQ(b.vertices().size(), quads.size() * 4);
}

TEST(QuadBatcher, BatchesBlendOnlyWhenSomeQuadIsTranslucent) {
  auto solid = eng::Texture::FromPixels(2, 1, {9, 9, 9, 255, 9, 9, 9, 255}, "solid");
  // A single pixel with alpha 254 is enough to make the whole texture count as not opaque.
  auto holed = eng::Texture::FromPixels(2, 1, {9, 9, 9, 255, 9, 9, 9, 254}, "holed");
  EXPECT_TRUE(solid->opaque());
  EXPECT_FALSE(holed->opaque());
  DrawQuad faded = Quad(solid.get());
  // Only one of the four corners fades, and that alone must switch blending on for the batch.
  faded.color[2].a = 0.5f;
  struct Case {
    std::vector<DrawQuad> quads;
    bool blend;
  };
  const Case cases[] = {
      {{Quad(solid.get()), Quad(nullptr), Quad(solid.get(), holed.get(), eng::QuadMode::World)},
       false},  // masks do not matter
      {{Quad(solid.get()), faded}, true},
      {{Quad(holed.get())}, true},
      {{Quad(solid.get(), nullptr, eng::QuadMode::AlphaGlyph)}, false},
  };
  for (const Case& c : cases) {
    QuadBatcher b;
    b.Build(c.quads);
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].blend, c.blend);
  }
  // Opacity follows new pixels.
  holed->SetPixels({1, 1, 1, 255, 1, 1, 1, 255});
  // The flag must be worked out again when pixels are replaced. A value kept from construction
  // would still say translucent here.
  EXPECT_TRUE(holed->opaque());
}

TEST(QuadBatcher, AnOpaqueMainCarriesTheBatchsMaskInItsAlpha) {
  auto solid = eng::Texture::FromPixels(2, 1, {9, 9, 9, 255, 9, 9, 9, 255}, "solid");
  auto holed = eng::Texture::FromPixels(2, 1, {9, 9, 9, 255, 9, 9, 9, 254}, "holed");
  auto mask = eng::Texture::FromPixels(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}, "mask");
  // Four pixels wide against two for the main texture, so this mask cannot be paired with it pixel
  // for pixel.
  auto wideMask = eng::Texture::FromPixels(4, 1, {}, "wideMask");
  // A plain local object, owned by no shared_ptr, which rules out putting a mask in its alpha even
  // though it would match in size.
  const eng::Texture stray(2, 1, {}, "not shared-owned");
  const auto world = eng::QuadMode::World;
  struct Case {
    const char* what;
    std::vector<DrawQuad> quads;
    bool maskInAlpha, separateMask;
    // Expected flag values: 0 means no mask, 1 a mask read from its own texture, 2 a mask read
    // from the main texture's alpha, and 3 a quad without a mask in a batch whose main alpha holds
    // one. In the second case the first two quads come before the mask is known and must still end
    // up as 3, so flags cannot be final when a quad is added.
    std::vector<int> useMask;  // per quad
  } cases[] = {
      {"opaque main, same-size mask",
       {Quad(solid.get(), mask.get(), world), Quad(solid.get()), Quad(nullptr, mask.get(), world), Quad(nullptr)},
       true,
       false,
       {2, 3, 2, 3}},
      {"the pair is known only once the batch has both",
       {Quad(nullptr), Quad(solid.get()), Quad(nullptr, mask.get(), world)},
       true,
       false,
       {3, 3, 2}},
      {"translucent main", {Quad(holed.get(), mask.get(), world), Quad(holed.get())}, false, true, {1, 0}},
      {"mask of another size", {Quad(solid.get(), wideMask.get(), world)}, false, true, {1}},
      {"a texture no one shares", {Quad(&stray, mask.get(), world)}, false, true, {1}},
      {"no mask at all", {Quad(solid.get()), Quad(nullptr)}, false, false, {0, 0}},
  };
  for (const Case& c : cases) {
    QuadBatcher b;
    b.Build(c.quads);
    ASSERT_EQ(b.batches().size(), 1u) << c.what;
    EXPECT_EQ(b.batches()[0].maskInMainAlpha, c.maskInAlpha) << c.what;
    EXPECT_EQ(b.batches()[0].separateMask, c.separateMask) << c.what;
    for (size_t q = 0; q < c.useMask.size(); ++q)
      for (int v = 0; v < 4; ++v) EXPECT_EQ(b.vertices()[q * 4 + v].useMask, c.useMask[q]) << c.what << " quad " << q;
  }
  // Each batch decides for itself.
  QuadBatcher b;
  // Both quads use the same mask, but the main textures differ, so there are two batches. The
  // first main is opaque and takes the mask in its alpha, while the second needs its own alpha and
  // keeps the mask separate.
  b.Build({Quad(solid.get(), mask.get(), world), Quad(holed.get(), mask.get(), world)});
  ASSERT_EQ(b.batches().size(), 2u);
  EXPECT_TRUE(b.batches()[0].maskInMainAlpha);
  EXPECT_FALSE(b.batches()[1].maskInMainAlpha);
  // Vertex 4 is the first corner of the second quad, whose flag stays at 1.
  EXPECT_EQ(b.vertices()[4].useMask, 1);
}

TEST(QuadBatcher, ColoursAreClampedToTheUnitRange) {
  DrawQuad q = Quad(nullptr);
  // Red 2.0 is cut to 1 and green -1.0 is raised to 0, while blue 0.5 is already in range and
  // passes unchanged.
  q.color[0] = {2.0f, -1.0f, 0.5f, 1.0f};
  QuadBatcher b;
  b.Build({q});
  EXPECT_EQ(b.vertices()[0].r, 1.0f);
  EXPECT_EQ(b.vertices()[0].g, 0.0f);
  EXPECT_EQ(b.vertices()[0].b, 0.5f);
  // Building again with the same batcher replaces the earlier result, so an empty list must leave
  // no batches or vertices behind.
  b.Build({});
  EXPECT_TRUE(b.batches().empty());
  EXPECT_TRUE(b.vertices().empty());
}

}  // namespace
