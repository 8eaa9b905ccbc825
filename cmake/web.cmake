# The page's build (the web preset, under emscripten): the libraries the desktop finds on the
# system, as targets of the same names over what scripts/setup-web built for wasm, so that every
# target of ours is defined, warned and poisoned as on the desktop.
set(STACKFALL_WEB_PREFIX ${CMAKE_SOURCE_DIR}/build/web-deps/prefix CACHE PATH
    "The wasm libraries built by scripts/setup-web")
set(STACKFALL_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/debug CACHE PATH
    "A desktop build: its level tool made the level data, its program paints the icons")
set(STACKFALL_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the shipped page is put")
set(STACKFALL_WEB_PROBED_OUT ${CMAKE_SOURCE_DIR}/build/web-probed CACHE PATH
    "Where the page the browser tests load is put: the shipped one with the test probes")
set(prefix ${STACKFALL_WEB_PREFIX})
if(NOT EXISTS ${prefix}/lib/libSDL2.a OR NOT EXISTS ${STACKFALL_HOST_BUILD}/assets/levels.json)
    message(FATAL_ERROR "run `make web`: it builds the libraries and the level data first")
endif()

# Built for size, the libraries too: a phone downloads all of it before the first frame.
# emcc's default exceptions never run a catch; its bundled SDL 1.2 headers would shadow SDL2's.
set(STACKFALL_WASM_FLAGS -fwasm-exceptions -sUSE_SDL=0 -Oz)
add_compile_options(${STACKFALL_WASM_FLAGS})
add_link_options(${STACKFALL_WASM_FLAGS})
# The toolchain's standard library keeps coroutines in std::experimental: a header of ours
# names them from std.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Header-only libraries from the host, without the rest of the host's include folder.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
foreach(lib nlohmann fmt CLI)
    if(NOT EXISTS ${host_include}/${lib})
        file(MAKE_DIRECTORY ${host_include})
        file(CREATE_LINK /usr/include/${lib} ${host_include}/${lib} SYMBOLIC)
    endif()
endforeach()

# Imported targets' include folders are system ones: their warnings are not ours.
function(stackfall_web_library name)
    cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
        INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()
stackfall_web_library(nlohmann_json::nlohmann_json INCLUDES ${host_include})
stackfall_web_library(fmt::fmt INCLUDES ${host_include} DEFINES FMT_HEADER_ONLY)
stackfall_web_library(CLI11::CLI11 INCLUDES ${host_include})
stackfall_web_library(PkgConfig::SQLITE3 INCLUDES ${prefix}/include LIBS ${prefix}/lib/libsqlite3.a)
# Passed by path: -lSDL2_mixer would make emcc fetch a port of its own.
stackfall_web_library(PkgConfig::SDL2 INCLUDES ${prefix}/include ${prefix}/include/SDL2
    LIBS ${prefix}/lib/libSDL2_ttf.a ${prefix}/lib/libfreetype.a ${prefix}/lib/libSDL2_mixer.a
         ${prefix}/lib/libSDL2_image.a ${prefix}/lib/libSDL2.a)
