#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// A reference to an object on the Android side; id 0 is Java's null (also what a void method gives).
struct AndroidObject {
  int id = 0;
  bool IsNull() const { return id == 0; }
  bool operator==(const AndroidObject&) const = default;
};

// An argument of an Android call: a text or an Android object.
using AndroidArg = std::variant<std::string, AndroidObject>;

// The few calls the game makes into Android's own classes (the share intent). Class, field and
// method names are Android's. Every call gives nothing (std::nullopt) when it fails, e.g. with no
// Android runtime or no activity; the caller stops at that step.
class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  // A new object of the named class, made with its no-argument constructor.
  virtual std::optional<AndroidObject> NewObject(const std::string& className) = 0;
  // The value of a static text field of the named class.
  virtual std::optional<std::string> GetStaticText(const std::string& className, const std::string& field) = 0;
  // Calls a method on an object; its result (null for void methods).
  virtual std::optional<AndroidObject> CallMethod(AndroidObject target, const std::string& method,
                                                  const std::vector<AndroidArg>& args) = 0;
  // Calls a static method of the named class; its result.
  virtual std::optional<AndroidObject> CallStatic(const std::string& className, const std::string& method,
                                                  const std::vector<AndroidArg>& args) = 0;
  // The engine's current Android activity.
  virtual std::optional<AndroidObject> CurrentActivity() = 0;
};

}  // namespace eng
