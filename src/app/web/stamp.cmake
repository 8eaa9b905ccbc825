# Puts the page together once the program is built: index.html with the sizes of the files its
# loader counts, the service worker with the build's version (a hash of what the page loads)
# and its file list, and each file precompressed beside itself (.br, .gz) for a host to send as
# the browser accepts. Run with -DOUT_DIR=... -DPAGE_DIR=... [-DBROTLI=...] [-DGZIP=...]
set(sizes "")
foreach(f stackfall.js stackfall.wasm stackfall.data)
    file(SIZE ${OUT_DIR}/${f} n)
    string(APPEND sizes "'${f}': ${n}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
set(STACKFALL_WEB_SIZES "{ ${sizes} }")
configure_file(${PAGE_DIR}/index.html ${OUT_DIR}/index.html @ONLY)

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
configure_file(${PAGE_DIR}/service-worker.js ${OUT_DIR}/service-worker.js @ONLY)

# Pictures are compressed already; everything else is sent compressed.
foreach(f index.html manifest.webmanifest stackfall.js stackfall.wasm stackfall.data
        service-worker.js)
    if(BROTLI)
        execute_process(COMMAND ${BROTLI} --force --best --no-copy-stat
                                --output=${OUT_DIR}/${f}.br ${OUT_DIR}/${f}
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(GZIP)
        execute_process(COMMAND ${GZIP} --best --no-name --stdout ${OUT_DIR}/${f}
                        OUTPUT_FILE ${OUT_DIR}/${f}.gz COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
