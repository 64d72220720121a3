// [Scene][Find] Look-up by name and by path, and listing components: active objects only.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/scene/Engine.h"

namespace {

using eng::GameObject;

class Label : public eng::Behaviour<Label> {};
// Naming Label as the second argument makes a Fancy count as a Label in look-ups, while a plain
// Label is not a Fancy.
class Fancy : public eng::Behaviour<Fancy, Label> {};
// Classes that promise no subclasses: found by their kind.
class Tag : public eng::Behaviour<Tag> {
 public:
  using NoSubclasses = Tag;
};
class Badge : public eng::Behaviour<Badge, Label> {
 public:
  using NoSubclasses = Badge;
};

class Finding : public testing::Test {
 protected:
  // Canvas/{Score, Panel/{Title, Score}}, World/Score, and a template "Canvas" that must never be found.
  Finding() {
    engine_.log().SetEcho(false);
    // Made before the real Canvas, so a search that failed to skip templates would meet this one
    // first.
    scene().CreateTemplate("Canvas");
    canvas_ = scene().CreateObject("Canvas");
    score_ = scene().CreateObject("Score", canvas_);
    panel_ = scene().CreateObject("Panel", canvas_);
    title_ = scene().CreateObject("Title", panel_);
    panelScore_ = scene().CreateObject("Score", panel_);
    world_ = scene().CreateObject("World");
    worldScore_ = scene().CreateObject("Score", world_);
  }
  eng::Scene& scene() { return engine_.scene(); }

  eng::Engine engine_;

 public:  // named by the case tables
  // Public because &Finding::canvas_ is formed inside test classes derived from this one; a
  // protected member would have to be named through the derived class instead.
  GameObject *canvas_, *score_, *panel_, *title_, *panelScore_, *world_, *worldScore_;
};

TEST_F(Finding, ByNameAndByPath) {
  struct Case {
    const char* query;
    GameObject* Finding::*expected;
  };
  const Case cases[] = {
      {"Canvas", &Finding::canvas_},
      {"Score", &Finding::score_},  // the first made
      {"Title", &Finding::title_},
      {"Canvas/Score", &Finding::score_},
      {"Canvas/Panel/Score", &Finding::panelScore_},
      {"World/Score", &Finding::worldScore_},
      {"Canvas/Panel", &Finding::panel_},
  };
  for (const Case& c : cases) EXPECT_EQ(scene().Find(c.query), this->*c.expected) << c.query;
  // A path starts at a root and names each level, so "Panel/Score" and "Canvas/Title" fail
  // although "Title" alone is found at any depth. "Canvas/Scor" rules out a prefix match, and a
  // leading or doubled slash is not forgiven.
  for (const char* missing : {"", "Nothing", "Panel/Score", "Canvas/Title", "Canvas/Panel/Title/Score", "/Canvas",
                              "Canvas//Score", "Canvas/Scor"})
    EXPECT_EQ(scene().Find(missing), nullptr) << '"' << missing << '"';
}

TEST_F(Finding, InactiveSelfOrParentHidesAnObject) {
  struct Case {
    GameObject* Finding::*deactivate;
    const char* query;
    GameObject* Finding::*expected;  // nullptr member: not found
  };
  // With Canvas off, both Scores below it are hidden too, so the bare name falls through to the
  // one under World.
  const Case cases[] = {
      {&Finding::score_, "Canvas/Score", nullptr},
      {&Finding::score_, "Score", &Finding::panelScore_},  // the next active one by that name
      {&Finding::panel_, "Canvas/Panel/Score", nullptr},
      {&Finding::panel_, "Title", nullptr},
      {&Finding::canvas_, "Canvas/Score", nullptr},
      {&Finding::canvas_, "Score", &Finding::worldScore_},
      {&Finding::canvas_, "Canvas", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    GameObject* off = this->*c.deactivate;
    off->SetActive(false);
    // A null member pointer cannot be applied to an object, so it is tested first and stands for
    // an expected nullptr.
    EXPECT_EQ(scene().Find(c.query), c.expected ? this->*c.expected : nullptr);
    // Switching it back on gives the next case the whole tree, and the same query must then find
    // something again.
    off->SetActive(true);
    EXPECT_NE(scene().Find(c.query), nullptr);
  }
}

TEST_F(Finding, FindAllListsComponentsOnActiveObjectsInCreationOrder) {
  Label* a = score_->AddComponent<Label>();
  Fancy* b = title_->AddComponent<Fancy>();
  Label* c = worldScore_->AddComponent<Label>();
  // panelScore_ is an older object than worldScore_, yet d is listed after c: the order is that of
  // the components, not of their objects.
  Label* d = panelScore_->AddComponent<Label>();
  EXPECT_EQ(scene().FindAll<Label>(), (std::vector<Label*>{a, b, c, d}));
  EXPECT_EQ(scene().FindAll<Fancy>(), (std::vector<Fancy*>{b}));
  EXPECT_EQ(scene().FindFirst<Label>(), a);

  // Panel hides b and d, and score_ hides a, which leaves c.
  panel_->SetActive(false);
  score_->SetActive(false);
  EXPECT_EQ(scene().FindAll<Label>(), (std::vector<Label*>{c}));
  EXPECT_TRUE(scene().FindAll<Fancy>().empty());
  EXPECT_EQ(scene().FindFirst<Label>(), c);
  EXPECT_EQ(scene().FindFirst<Fancy>(), nullptr);

  panel_->SetActive(true);
  // score_ is still off, so a stays hidden and, with c gone, b and d remain.
  scene().DestroyImmediate(c);
  EXPECT_EQ(scene().FindAll<Label>(), (std::vector<Label*>{b, d}));
}

TEST_F(Finding, AClassWithoutSubclassesIsFoundExactlyOnOriginalsAndClones) {
  Label* label = score_->AddComponent<Label>();
  Badge* badge = score_->AddComponent<Badge>();
  Tag* tag = score_->AddComponent<Tag>();
  title_->AddComponent<Fancy>();
  Tag* titleTag = title_->AddComponent<Tag>();
  EXPECT_EQ(score_->GetComponent<Tag>(), tag);
  EXPECT_EQ(score_->GetComponent<Badge>(), badge);
  EXPECT_EQ(score_->GetComponent<Label>(), label);
  EXPECT_EQ(title_->GetComponent<Badge>(), nullptr) << "a Fancy is a Label but no Badge";
  EXPECT_EQ(panel_->GetComponent<Tag>(), nullptr);
  EXPECT_EQ(scene().FindAll<Tag>(), (std::vector<Tag*>{tag, titleTag}));
  EXPECT_EQ(scene().FindAll<Badge>(), (std::vector<Badge*>{badge}));
  EXPECT_NE(tag->kind(), badge->kind());
  EXPECT_NE(tag->kind(), nullptr);

  GameObject* copy = scene().Clone(*canvas_);
  // Score was the first child made under Canvas, so child 0 of the copy is its counterpart.
  GameObject* copyScore = copy->transform().GetChild(0) ? &copy->transform().GetChild(0)->gameObject() : nullptr;
  ASSERT_NE(copyScore, nullptr);
  Tag* copyTag = copyScore->GetComponent<Tag>();
  ASSERT_NE(copyTag, nullptr);
  EXPECT_NE(copyTag, tag);
  EXPECT_EQ(copyTag->kind(), tag->kind());
  EXPECT_NE(copyScore->GetComponent<Badge>(), nullptr);
  // Each component of every kind agrees with its exact type.
  for (const GameObject* o : {score_, title_, copyScore})
    for (const auto& c : o->components()) {
      // Both directions count: the cast must succeed on the exact type and fail on the others,
      // including the Fancy and the plain Label that share Badge's base.
      EXPECT_EQ(eng::ComponentAs<Tag>(c.get()) != nullptr, typeid(*c) == typeid(Tag)) << c->TypeName();
      EXPECT_EQ(eng::ComponentAs<Badge>(c.get()) != nullptr, typeid(*c) == typeid(Badge)) << c->TypeName();
    }
}

TEST_F(Finding, PathsAndRootsFollowTheHierarchy) {
  EXPECT_EQ(panelScore_->Path(), "Canvas/Panel/Score");
  EXPECT_EQ(scene().Roots(), (std::vector<GameObject*>{canvas_, world_}));
  // The fixture makes seven objects and one template; the template is not counted.
  EXPECT_EQ(scene().ObjectCount(), 7u);
  panelScore_->transform().SetParent(&world_->transform());
  // panelScore_ is the older object but joined World later, so the place among the children
  // decides. Once worldScore_ is renamed, the same path reaches the moved one.
  EXPECT_EQ(scene().Find("World/Score"), worldScore_);
  worldScore_->setName("Old");
  EXPECT_EQ(scene().Find("World/Score"), panelScore_);
  EXPECT_EQ(panelScore_->Path(), "World/Score");
}

}  // namespace
