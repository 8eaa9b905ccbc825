# Writes the service worker with the build's version (a hash of what the page loads) and its
# file list. Run with -DOUT_DIR=... -DSOURCE=...
set(files index.html manifest.webmanifest stackfall.js stackfall.wasm stackfall.data
    icon-192.png icon-512.png icon-maskable-512.png)
set(all "")
set(list "")
foreach(f ${files})
    file(SHA256 ${OUT_DIR}/${f} h)
    string(APPEND all ${h})
    string(APPEND list "'${f}', ")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 STACKFALL_WEB_VERSION)
set(STACKFALL_WEB_FILES "'./', ${list}")
string(REGEX REPLACE ", $" "" STACKFALL_WEB_FILES "${STACKFALL_WEB_FILES}")
configure_file(${SOURCE} ${OUT_DIR}/service-worker.js @ONLY)
