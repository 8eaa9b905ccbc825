# The notices that go with a build of the game: one text file, our licence first, then a
# heading and the notice of each part the build contains, as Debian ships it (its copyright
# file). Used by the desktop install and the page.
set(STACKFALL_NOTICE_DIR "/usr/share/doc" CACHE PATH
    "Where each package's copyright file is (Debian's /usr/share/doc/PACKAGE/copyright)")

# stackfall_notices(OUT FILE INTRO TEXT [REQUIRED] PARTS NAME PACKAGE [NAME PACKAGE ...])
# A part whose copyright file is missing leaves OUT unwritten, with a warning: the build
# itself goes on, but installing without the notices fails on the missing file. REQUIRED,
# for a build that is itself what ships, stops the configuring instead.
function(stackfall_notices)
    cmake_parse_arguments(PARSE_ARGV 0 arg "REQUIRED" "OUT;INTRO" "PARTS")
    get_filename_component(top ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
    file(READ ${top}/LICENSE licence)
    set(text "${arg_INTRO}\n\n==== stackfall ====\n\n${licence}")
    set(missing "")
    set(parts ${arg_PARTS})
    while(parts)
        list(POP_FRONT parts name package)
        set(notice ${STACKFALL_NOTICE_DIR}/${package}/copyright)
        if(NOT EXISTS ${notice})
            list(APPEND missing "${name} (${notice})")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notice})
        file(READ ${notice} body)
        string(APPEND text "\n==== ${name} (Debian package ${package}) ====\n\n${body}")
    endwhile()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${top}/LICENSE)
    if(missing)
        list(JOIN missing ", " missing)
        if(arg_REQUIRED)
            message(FATAL_ERROR "no notice for ${missing} (scripts/setup installs them)")
        endif()
        message(WARNING "no notice for ${missing}: ${arg_OUT} is not written, and installing "
                        "or shipping the build fails until it is (scripts/setup installs them)")
        file(REMOVE ${arg_OUT})
        return()
    endif()
    # Written as it is (no @ substitution), and touched only when it changes.
    file(WRITE ${arg_OUT}.new "${text}")
    configure_file(${arg_OUT}.new ${arg_OUT} COPYONLY)
    file(REMOVE ${arg_OUT}.new)
endfunction()
