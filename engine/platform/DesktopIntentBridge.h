#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/AndroidBridge.h"

namespace eng {

// Stands in for Android where there is none: it knows just enough of android.content.Intent to
// take a text share (ACTION_SEND of "text/plain" started through a chooser) and hands that text
// to `deliverText` (the clipboard on a desktop). Anything else fails as a missing runtime would.
// Every call is recorded, for tests and the state dump.
class DesktopIntentBridge : public AndroidBridge {
 public:
  explicit DesktopIntentBridge(std::function<void(const std::string&)> deliverText);

  std::optional<AndroidObject> NewObject(const std::string& className) override;
  std::optional<std::string> GetStaticText(const std::string& className, const std::string& field) override;
  std::optional<AndroidObject> CallMethod(AndroidObject target, const std::string& method,
                                          const std::vector<AndroidArg>& args) override;
  std::optional<AndroidObject> CallStatic(const std::string& className, const std::string& method,
                                          const std::vector<AndroidArg>& args) override;
  std::optional<AndroidObject> CurrentActivity() override;

  // Each call as [kind, name, args...]: kinds "new", "static", "call", "callStatic", "activity";
  // object arguments read "object:N".
  const std::vector<std::vector<std::string>>& calls() const { return calls_; }
  // Texts handed over by started shares, oldest first.
  const std::vector<std::string>& shared() const { return shared_; }

  static constexpr const char* kIntentClass = "android.content.Intent";
  // Most calls (and shared texts) kept; past it the oldest half goes.
  static constexpr size_t kMaxKept = 2000;

 private:
  struct Intent {
    std::string action;
    std::string type;
    std::map<std::string, std::string> extras;
    AndroidObject target;  // for a chooser: the intent it offers
    std::string title;
  };

  void Record(std::vector<std::string> call, const std::vector<AndroidArg>& args);
  Intent* Find(AndroidObject object);

  std::function<void(const std::string&)> deliverText_;
  std::map<int, Intent> intents_;
  int nextId_ = 2;  // 1 is the activity
  std::vector<std::vector<std::string>> calls_;
  std::vector<std::string> shared_;
};

}  // namespace eng
