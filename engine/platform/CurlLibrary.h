#pragma once
#include <curl/curl.h>

#include <string>

namespace eng {

// libcurl, opened the first time a request is made. A game that never talks to a score service
// then never maps it nor the thirty libraries it brings (TLS, Kerberos, LDAP, SSH): about 5 MB
// resident and their share of every start-up.
struct CurlLibrary {
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;

  // The library, opened and set up once for the whole process (safe from any thread); nullptr,
  // with why filled in, when it cannot be opened. It stays open until the process ends.
  static const CurlLibrary* Get(std::string& why);
};

}  // namespace eng
