/*
 * Plays through an Android text share against a small table of numbered objects. A caller makes an
 * intent with NewObject, fills it with CallMethod using constants from GetStaticText, wraps it
 * with CallStatic and starts it on the object CurrentActivity gives; only that start delivers a
 * text. Objects are bare ids into intents_, so an intent must exist before it can be a target or
 * be wrapped. Requests are recorded before they are checked, so refused ones show in calls_ too.
 */
#include "engine/platform/DesktopIntentBridge.h"

namespace eng {

namespace {

// Never a key of intents_, since the ids handed out start at 2; CallMethod therefore tests for it
// before it looks up an intent.
constexpr AndroidObject kActivity{1};
// Android's own values of the Intent constants the share uses.
const std::map<std::string, std::string> kIntentFields = {
    {"ACTION_SEND", "android.intent.action.SEND"},
    {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
    {"EXTRA_TEXT", "android.intent.extra.TEXT"},
    {"ACTION_CHOOSER", "android.intent.action.CHOOSER"},
};

// Null both when the argument is missing and when it is of another type, so one check covers both.
// The pointer lives as long as `args`.
const std::string* TextArg(const std::vector<AndroidArg>& args, size_t i) {
  return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

const AndroidObject* ObjectArg(const std::vector<AndroidArg>& args, size_t i) {
  return i < args.size() ? std::get_if<AndroidObject>(&args[i]) : nullptr;
}

}  // namespace

DesktopIntentBridge::DesktopIntentBridge(std::function<void(const std::string&)> deliverText)
    : deliverText_(std::move(deliverText)) {}

// The target of a call is not part of its record: setType("text/plain") on object 2 is kept as
// ["call", "setType", "text/plain"].
void DesktopIntentBridge::Record(std::vector<std::string> call, const std::vector<AndroidArg>& args) {
  for (const AndroidArg& arg : args) {
    if (const auto* text = std::get_if<std::string>(&arg)) call.push_back(*text);
    else call.push_back("object:" + std::to_string(std::get<AndroidObject>(arg).id));
  }
  // Entry 2001 drops the oldest 1000 and leaves 1001, so the costly shift happens once in a
  // thousand calls.
  calls_.push_back(std::move(call));
  // A player may share all evening: keep the recent calls only, like the engine log.
  if (calls_.size() > kMaxKept) calls_.erase(calls_.begin(), calls_.begin() + kMaxKept / 2);
}

// The pointer stays good while other intents are added, but not past the clear() of a started
// share.
DesktopIntentBridge::Intent* DesktopIntentBridge::Find(AndroidObject object) {
  const auto it = intents_.find(object.id);
  return it == intents_.end() ? nullptr : &it->second;
}

std::optional<AndroidObject> DesktopIntentBridge::NewObject(const std::string& className) {
  Record({"new", className}, {});
  if (className != kIntentClass) return std::nullopt;
  const AndroidObject object{nextId_++};
  intents_[object.id] = Intent{};
  return object;
}

std::optional<std::string> DesktopIntentBridge::GetStaticText(const std::string& className, const std::string& field) {
  Record({"static", className, field}, {});
  if (className != kIntentClass) return std::nullopt;
  const auto it = kIntentFields.find(field);
  if (it == kIntentFields.end()) return std::nullopt;
  return it->second;
}

std::optional<AndroidObject> DesktopIntentBridge::CallMethod(AndroidObject target, const std::string& method,
                                                             const std::vector<AndroidArg>& args) {
  Record({"call", method}, args);
  if (target == kActivity) {
    if (method != "startActivity") return std::nullopt;
    const AndroidObject* chooserRef = ObjectArg(args, 0);
    Intent* chooser = chooserRef ? Find(*chooserRef) : nullptr;
    if (!chooser) return std::nullopt;
    // A chooser offers its target; a plain intent may be started directly as well.
    Intent* offered = chooser->action == kIntentFields.at("ACTION_CHOOSER") ? Find(chooser->target) : chooser;
    // A chooser around another chooser fails here, because the inner one's action is not
    // ACTION_SEND.
    if (!offered || offered->action != kIntentFields.at("ACTION_SEND") || offered->type != "text/plain")
      return std::nullopt;
    const auto text = offered->extras.find(kIntentFields.at("EXTRA_TEXT"));
    if (text == offered->extras.end()) return std::nullopt;
    // Copied because `text` points into an intent that the clear() below destroys.
    const std::string sharedText = text->second;
    shared_.push_back(sharedText);
    if (shared_.size() > kMaxKept) shared_.erase(shared_.begin(), shared_.begin() + kMaxKept / 2);
    // Nothing survives a started share on Android either: the objects of this one are done.
    intents_.clear();
    if (deliverText_) deliverText_(sharedText);
    // startActivity gives nothing back, so an empty object stands for success and nullopt for
    // failure.
    return AndroidObject{};
  }
  // The ids of a share already started are gone by now, so setters on them fail.
  Intent* intent = Find(target);
  if (!intent) return std::nullopt;
  // Intent's setters give the intent back, as on Android.
  if (method == "setAction" && TextArg(args, 0)) {
    intent->action = *TextArg(args, 0);
    return target;
  }
  if (method == "setType" && TextArg(args, 0)) {
    intent->type = *TextArg(args, 0);
    return target;
  }
  if (method == "putExtra" && TextArg(args, 0) && TextArg(args, 1)) {
    intent->extras[*TextArg(args, 0)] = *TextArg(args, 1);
    return target;
  }
  return std::nullopt;
}

std::optional<AndroidObject> DesktopIntentBridge::CallStatic(const std::string& className, const std::string& method,
                                                             const std::vector<AndroidArg>& args) {
  Record({"callStatic", className, method}, args);
  if (className != kIntentClass || method != "createChooser") return std::nullopt;
  const AndroidObject* offered = ObjectArg(args, 0);
  const std::string* title = TextArg(args, 1);
  // Only the existence of the offered intent matters here; its action, type and text are checked
  // at the start.
  if (!offered || !title || !Find(*offered)) return std::nullopt;
  const AndroidObject chooser{nextId_++};
  Intent& c = intents_[chooser.id];
  c.action = kIntentFields.at("ACTION_CHOOSER");
  // Kept by id, not as a copy: changes made to the offered intent after this still count when the
  // chooser is started.
  c.target = *offered;
  c.title = *title;
  return chooser;
}

std::optional<AndroidObject> DesktopIntentBridge::CurrentActivity() {
  Record({"activity"}, {});
  return kActivity;
}

}  // namespace eng
