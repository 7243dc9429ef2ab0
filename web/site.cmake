# cmake -DWEB=<web/> -DSITE=<site folder> -P site.cmake: puts the page beside the linked game
# (game.js, game.wasm, game.data, the icons) and writes the service worker with this build's
# file list, named after the files' contents so that a new build replaces the cached one.
configure_file("${WEB}/shell.html" "${SITE}/index.html" COPYONLY)
configure_file("${WEB}/manifest.webmanifest" "${SITE}/manifest.webmanifest" COPYONLY)
set(files index.html manifest.webmanifest icon.svg icon-192.png icon-512.png game.js game.wasm
  game.data)
set(digests "")
foreach(f ${files})
  file(SHA256 "${SITE}/${f}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 12 BK_SITE_VERSION)
list(TRANSFORM files PREPEND "\"./")
list(TRANSFORM files APPEND "\"")
list(JOIN files ", " BK_SITE_FILES)
string(REPLACE "\"./index.html\"" "\"./\", \"./index.html\"" BK_SITE_FILES "${BK_SITE_FILES}")
configure_file("${WEB}/sw.js.in" "${SITE}/sw.js" @ONLY)
