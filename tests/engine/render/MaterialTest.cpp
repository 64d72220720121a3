/*
 * Checks how a material stores named values, how cloned renderers keep their materials apart, and
 * how shaders are looked up by name. The property and shader tests use plain CPU objects, while
 * the clone test builds an engine and a scene but draws nothing. Property lookups take a fallback
 * for names that were not set, and two reserved names lead to the material's own fields instead of
 * a separate entry.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Engine.h"

namespace {

TEST(MaterialProperties, NamedValuesReadBackAndMissingOnesGiveTheFallback) {
  eng::Material m;
  EXPECT_EQ(m.shader(), "World");
  EXPECT_FALSE(m.HasColor("_Color2"));
  // Asking for a missing colour returns the caller's fallback, here 0.25f passed to the
  // one-argument Color.
  EXPECT_EQ(m.GetColor("_Color2", eng::Color(0.25f)), eng::Color(0.25f));
  m.SetColor("_Color2", {1.0f, 0.5f, 0.0f, 1.0f});
  m.SetColor("_Color2", {0.0f, 0.5f, 1.0f, 1.0f});  // overwrites, does not add
  EXPECT_TRUE(m.HasColor("_Color2"));
  EXPECT_EQ(m.GetColor("_Color2"), eng::Color(0.0f, 0.5f, 1.0f, 1.0f));

  // "_Color" and "_MainTex" are the main colour and texture under their property names.
  m.SetColor("_Color", {0.2f, 0.3f, 0.4f, 1.0f});
  EXPECT_EQ(m.color, eng::Color(0.2f, 0.3f, 0.4f, 1.0f));
  auto tex = eng::Texture::FromPixels(1, 1, {1, 2, 3, 4}, "t");
  m.SetTexture("_MainTex", tex);
  EXPECT_EQ(m.mainTexture, tex);
  // A missing texture reads back as null, so callers must be ready for that.
  EXPECT_EQ(m.GetTexture("_MaskTex"), nullptr);
  m.SetTexture("_MaskTex", tex);
  EXPECT_EQ(m.GetTexture("_MaskTex"), tex);

  EXPECT_FLOAT_EQ(m.GetFloat("_BlurSize", 1.0f), 1.0f);
  m.SetFloat("_BlurSize", 3.0f);
  EXPECT_FLOAT_EQ(m.GetFloat("_BlurSize", 1.0f), 3.0f);
}

TEST(MaterialCopies, ClonedRenderersEachChangeOnlyTheirOwnMaterial) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  eng::GameObject* original = engine.scene().CreateObject("Platform");
  auto* renderer = original->AddComponent<eng::QuadRenderer>();
  renderer->material().color = {1.0f, 0.0f, 0.0f, 1.0f};
  renderer->material().SetColor("_Color2", {0.0f, 1.0f, 0.0f, 1.0f});
  renderer->material().mainTextureScale = {0.7f, 1.0f};

  eng::GameObject* copy = engine.scene().Clone(*original);
  auto* copied = copy->GetComponent<eng::QuadRenderer>();
  ASSERT_NE(copied, nullptr);
  // Compares addresses, not values. If both renderers shared one material, the writes below would
  // change the original as well, and the later checks would mean nothing.
  ASSERT_NE(&copied->material(), &renderer->material());
  EXPECT_EQ(copied->material().color, renderer->material().color);
  EXPECT_EQ(copied->material().GetColor("_Color2"), eng::Color(0.0f, 1.0f, 0.0f, 1.0f));

  copied->material().color = {0.0f, 0.0f, 1.0f, 1.0f};
  copied->material().SetColor("_Color2", {1.0f, 1.0f, 1.0f, 1.0f});
  // The original's offset was not set, so it must still be (0, 0) after the copy moves its own to
  // 0.15.
  copied->material().mainTextureOffset = {0.15f, 0.0f};
  EXPECT_EQ(renderer->material().color, eng::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(renderer->material().GetColor("_Color2"), eng::Color(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(renderer->material().mainTextureOffset, eng::Vec2(0.0f));
}

TEST(ShaderNames, TheFourShadersAreFoundAndOthersFallBackToWorld) {
  struct Case {
    const char* name;
    eng::QuadMode mode;
    bool effect;
  };
  const Case cases[] = {{"World", eng::QuadMode::World, false},
                        {"Sprite", eng::QuadMode::Sprite, false},
                        {"UI", eng::QuadMode::Sprite, false},
                        {"Custom/BlurEffect", eng::QuadMode::Sprite, true}};
  for (const Case& c : cases) {
    const eng::Shader* s = eng::Shader::Find(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->name(), c.name);
    EXPECT_EQ(s->mode(), c.mode) << c.name;
    EXPECT_EQ(s->isImageEffect(), c.effect) << c.name;
  }
  // Find reports an unknown name with null, whereas FindOrDefault returns a reference and so needs
  // a real shader to fall back on, which is "World".
  EXPECT_EQ(eng::Shader::Find("Standard"), nullptr);
  EXPECT_EQ(eng::Shader::FindOrDefault("Standard").name(), "World");
}

}  // namespace
