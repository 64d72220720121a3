/*
 * Offers the player's best score and the store link to other apps by building an Android send
 * intent through the bridge, one call at a time. Later steps use the objects and constants fetched
 * by earlier ones, so the first failure logs its step and ends the attempt before any activity is
 * started.
 */
#include "game/services/Sharing.h"

#include "engine/platform/AndroidBridge.h"
#include "engine/scene/Engine.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"

namespace game {

std::string Sharing::ShareText(int best, const std::string& link) {
  return "I scored " + std::to_string(best) + " points in the Hoplark " + "\n\n" + " " + link;
}

bool Sharing::Share() {
  // The best score, not the last round's.
  const std::string text = ShareText(Globals::scoreBest, GameSettings::current.storeWebUrl);
  eng::AndroidBridge& bridge = engine().device().androidBridge();
  const std::string intentClass = "android.content.Intent";
  // Returns false so that a failing step can log and leave in one statement.
  const auto fail = [this](const char* step) {
    engine().log().Warning(std::string("Share: ") + step + " failed; nothing shared");
    return false;
  };

  const auto intent = bridge.NewObject(intentClass);
  if (!intent) return fail("new Intent");
  const auto actionSend = bridge.GetStaticText(intentClass, "ACTION_SEND");
  if (!actionSend) return fail("ACTION_SEND");
  if (!bridge.CallMethod(*intent, "setAction", {*actionSend})) return fail("setAction");
  if (!bridge.CallMethod(*intent, "setType", {std::string("text/plain")})) return fail("setType");
  const auto extraSubject = bridge.GetStaticText(intentClass, "EXTRA_SUBJECT");
  if (!extraSubject) return fail("EXTRA_SUBJECT");
  if (!bridge.CallMethod(*intent, "putExtra", {*extraSubject, std::string(kSubject)})) return fail("putExtra subject");
  const auto extraText = bridge.GetStaticText(intentClass, "EXTRA_TEXT");
  if (!extraText) return fail("EXTRA_TEXT");
  if (!bridge.CallMethod(*intent, "putExtra", {*extraText, text})) return fail("putExtra text");
  const auto activity = bridge.CurrentActivity();
  if (!activity) return fail("current activity");
  // The chooser is a second intent wrapped around the first, so this one is started.
  const auto chooser = bridge.CallStatic(intentClass, "createChooser", {*intent, std::string(kChooserTitle)});
  if (!chooser) return fail("createChooser");
  if (!bridge.CallMethod(*activity, "startActivity", {*chooser})) return fail("startActivity");
  // True means the chooser was launched; whether the player then picks an app is not known here.
  return true;
}

}  // namespace game
