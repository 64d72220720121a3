# cmake -DSITE=<site folder> -DTEMPLATE=<sw.js template> -P WriteServiceWorker.cmake
# Writes SITE/sw.js: the template with the build's digest (SHA-256 over every other file of the
# site, names and contents) and the list of those files with their own SHA-256 put in.
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(summary "")
set(listed "")
foreach(name IN LISTS files)
  if(IS_DIRECTORY "${SITE}/${name}")
    continue()
  endif()
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND summary "${name} ${hash}\n")
  if(name STREQUAL "index.html")
    string(APPEND listed "  [\"./\", \"${hash}\"],\n")  # the page is asked for by its folder
  else()
    string(APPEND listed "  [\"${name}\", \"${hash}\"],\n")
  endif()
endforeach()
string(SHA256 digest "${summary}")
string(SUBSTRING "${digest}" 0 16 BUILD_DIGEST)
set(SITE_FILES "${listed}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
