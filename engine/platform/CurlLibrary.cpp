/*
 * Opens libcurl at run time, looks up each needed function by name into a table of pointers, and
 * runs curl's global setup. Get keeps the one outcome, good or bad, for the whole process, so a
 * failed load is not tried again and later callers get the same reason.
 */
#include "engine/platform/CurlLibrary.h"

#include <dlfcn.h>

namespace eng {

namespace {

struct Loaded {
  CurlLibrary api{};
  bool ok = false;
  std::string error;
};

template <typename F>
bool Resolve(void* handle, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  // Keeps the first missing name; later failures leave the message alone.
  if (!out && error.empty()) error = std::string("libcurl lacks ") + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  // The soname the development package links against; the package depends on it.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.error = std::string("cannot open libcurl: ") + (why ? why : "unknown");
    return l;
  }
  decltype(&curl_global_init) globalInit = nullptr;
  CurlLibrary& a = l.api;
  bool all = Resolve(handle, "curl_global_init", globalInit, l.error);
  // Resolve stands left of && so that the lookup runs even after an earlier one failed.
  all = Resolve(handle, "curl_easy_init", a.easyInit, l.error) && all;
  all = Resolve(handle, "curl_easy_cleanup", a.easyCleanup, l.error) && all;
  all = Resolve(handle, "curl_easy_setopt", a.easySetopt, l.error) && all;
  all = Resolve(handle, "curl_easy_perform", a.easyPerform, l.error) && all;
  all = Resolve(handle, "curl_easy_getinfo", a.easyGetinfo, l.error) && all;
  all = Resolve(handle, "curl_easy_strerror", a.easyStrerror, l.error) && all;
  all = Resolve(handle, "curl_slist_append", a.slistAppend, l.error) && all;
  all = Resolve(handle, "curl_slist_free_all", a.slistFreeAll, l.error) && all;
  if (!all) return l;  // left open: a half-resolved library is not worth the risk of closing
  // Must succeed before any easy handle is made, so no caller gets the table until it has.
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.error = "libcurl could not be set up";
    return l;
  }
  l.ok = true;
  return l;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& why) {
  static const Loaded loaded = Load();  // once, whichever thread asks first
  if (!loaded.ok) {
    why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace eng
