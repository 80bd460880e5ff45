# Read by cpack when it runs, before it builds a package.
cmake_policy(SET CMP0109 NEW)  # a tool is found only where it may be run
if(CPACK_GENERATOR STREQUAL "DEB")
    # The tools the .deb's dependencies are worked out with: without them CPack would build a
    # package that depends on none of the program's libraries.
    foreach(tool dpkg-shlibdeps file)
        find_program(found_${tool} ${tool})
        if(NOT found_${tool})
            message(FATAL_ERROR "cpack: ${tool} is missing, without it the package would depend on "
                                "none of the program's libraries; install dpkg-dev and file "
                                "(scripts/setup.sh --package)")
        endif()
    endforeach()

    # The maintainer is whoever builds the package, named as Debian's own tools name them:
    # DEBFULLNAME and DEBEMAIL (or EMAIL), otherwise the builder's account on this machine.
    execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(DEFINED ENV{DEBEMAIL})
        set(email "$ENV{DEBEMAIL}")
    elseif(DEFINED ENV{EMAIL})
        set(email "$ENV{EMAIL}")
    else()
        cmake_host_system_information(RESULT host QUERY FQDN)
        set(email "${user}@${host}")
        message(STATUS "cpack: the package's maintainer is ${email}; set DEBFULLNAME and DEBEMAIL to name yourself")
    endif()
    if(DEFINED ENV{DEBFULLNAME})
        set(name "$ENV{DEBFULLNAME}")
    else()
        set(name "${user}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${name} <${email}>")
endif()
