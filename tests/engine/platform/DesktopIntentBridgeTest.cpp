// The desktop stand-in for Android takes text shares and refuses everything else.
#include "engine/platform/DesktopIntentBridge.h"

#include <gtest/gtest.h>

namespace {

using eng::AndroidObject;
using eng::DesktopIntentBridge;

// One way of sharing: the MIME type set on the intent, whether the intent is wrapped in a chooser
// first, and whether the share should be accepted. The name only labels the test in the results.
struct ShareCase {
  const char* name;
  const char* type;
  bool throughChooser;
  bool delivered;
};

class DesktopIntentBridgeShare : public testing::TestWithParam<ShareCase> {};

// Goes through a whole share: create the intent, read the constants, fill the intent through its
// setters, then start it. The bridge reports failure as an empty result, so results are asserted
// before they are dereferenced.
TEST_P(DesktopIntentBridgeShare, DeliversTheTextOfASendIntentOfPlainText) {
  const ShareCase& c = GetParam();
  std::vector<std::string> delivered;
  // The callback writes into a vector declared before the bridge, so the vector outlives it.
  DesktopIntentBridge bridge([&](const std::string& text) { delivered.push_back(text); });
  const auto intent = bridge.NewObject("android.content.Intent");
  ASSERT_TRUE(intent);
  const auto send = bridge.GetStaticText("android.content.Intent", "ACTION_SEND");
  const auto extraText = bridge.GetStaticText("android.content.Intent", "EXTRA_TEXT");
  ASSERT_TRUE(send && extraText);
  EXPECT_EQ(*send, "android.intent.action.SEND");
  EXPECT_EQ(bridge.CallMethod(*intent, "setAction", {*send}), intent) << "setters give the intent back";
  ASSERT_TRUE(bridge.CallMethod(*intent, "setType", {std::string(c.type)}));
  // The two line breaks and the space after them must reach the callback unchanged.
  ASSERT_TRUE(bridge.CallMethod(*intent, "putExtra", {*extraText, std::string("hello\n\n there")}));
  const auto activity = bridge.CurrentActivity();
  ASSERT_TRUE(activity);
  AndroidObject started = *intent;
  if (c.throughChooser) {
    const auto chooser =
        bridge.CallStatic("android.content.Intent", "createChooser", {*intent, std::string("Share Via")});
    ASSERT_TRUE(chooser);
    // The chooser is a separate object, so starting it can deliver the text only if the bridge
    // finds its way back to the wrapped intent.
    EXPECT_NE(*chooser, *intent);
    started = *chooser;
  }
  const bool ok = bridge.CallMethod(*activity, "startActivity", {started}).has_value();
  EXPECT_EQ(ok, c.delivered);
  EXPECT_EQ(delivered, c.delivered ? std::vector<std::string>{"hello\n\n there"} : std::vector<std::string>{});
  EXPECT_EQ(bridge.shared(), delivered);
  // A record holds the kind of call, then the method name. Reading shared() above adds no record,
  // so startActivity is still the last one.
  EXPECT_EQ(bridge.calls().back()[0], "call");
  EXPECT_EQ(bridge.calls().back()[1], "startActivity");
}

INSTANTIATE_TEST_SUITE_P(Intents, DesktopIntentBridgeShare,
                         testing::Values(ShareCase{"ChooserOfPlainText", "text/plain", true, true},
                                         ShareCase{"PlainTextDirectly", "text/plain", false, true},
                                         ShareCase{"ChooserOfAnImage", "image/png", true, false}),
                         [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST(DesktopIntentBridge, UnknownClassesFieldsAndMethodsFailAsWithoutAndroid) {
  // No startActivity succeeds in this test, so the null callback is never needed.
  DesktopIntentBridge bridge(nullptr);
  EXPECT_FALSE(bridge.NewObject("android.net.Uri"));
  EXPECT_FALSE(bridge.GetStaticText("android.content.Intent", "ACTION_NOPE"));
  // The field name is a known one, but on another class: the lookup depends on both.
  EXPECT_FALSE(bridge.GetStaticText("android.provider.Settings", "ACTION_SEND"));
  const auto intent = bridge.NewObject("android.content.Intent");
  ASSERT_TRUE(intent);
  EXPECT_FALSE(bridge.CallMethod(*intent, "setData", {std::string("x")}));
  EXPECT_FALSE(bridge.CallMethod(*intent, "putExtra", {std::string("only one argument")}));
  EXPECT_FALSE(bridge.CallMethod(AndroidObject{999}, "setType", {std::string("text/plain")}));
  EXPECT_FALSE(bridge.CallStatic("android.content.Intent", "parseUri", {std::string("x")}));
  EXPECT_FALSE(bridge.CallStatic("android.content.Intent", "createChooser", {std::string("no intent")}));
  const auto activity = bridge.CurrentActivity();
  ASSERT_TRUE(activity);
  EXPECT_FALSE(bridge.CallMethod(*activity, "finish", {}));
  // The setData and putExtra calls above were refused, so this intent is still as bare as when it
  // was created.
  EXPECT_FALSE(bridge.CallMethod(*activity, "startActivity", {*intent})) << "no action, no type, no text";
  EXPECT_TRUE(bridge.shared().empty());
  // Ten refused calls plus the two that succeed, NewObject for the intent and CurrentActivity,
  // make twelve.
  EXPECT_EQ(bridge.calls().size(), 12u) << "failed calls are recorded too";
  EXPECT_EQ(bridge.calls()[0], (std::vector<std::string>{"new", "android.net.Uri"}));
}

}  // namespace

namespace {

TEST(DesktopIntentBridge, ALongEveningOfSharesKeepsTheRecordBounded) {
  int delivered = 0;
  DesktopIntentBridge bridge([&](const std::string&) { ++delivered; });
  for (int i = 0; i < 1000; ++i) {
    const auto intent = bridge.NewObject("android.content.Intent");
    bridge.CallMethod(*intent, "setAction", {std::string("android.intent.action.SEND")});
    bridge.CallMethod(*intent, "setType", {std::string("text/plain")});
    bridge.CallMethod(*intent, "putExtra", {std::string("android.intent.extra.TEXT"), std::to_string(i)});
    bridge.CallMethod(*bridge.CurrentActivity(), "startActivity", {*intent});
  }
  EXPECT_EQ(delivered, 1000);
  // Each round makes six recorded calls, CurrentActivity included, so 6000 would pile up if old
  // ones were not dropped. The newest must survive, as the next two checks show.
  EXPECT_LE(bridge.calls().size(), DesktopIntentBridge::kMaxKept);
  EXPECT_EQ(bridge.shared().back(), "999");
  // Counting from 1, a thousand intents and one shared activity end at 1001; a new activity object
  // per round would put the last intent at 1999.
  EXPECT_EQ(bridge.calls().back(), (std::vector<std::string>{"call", "startActivity", "object:1001"}));
}

}  // namespace
