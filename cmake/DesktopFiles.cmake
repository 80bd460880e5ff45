# What the desktop and a package need beside the program, made in the build tree from data/:
# the AppStream metainfo and the manual with the project's version, the manual and the changelog
# compressed as a package wants them. (The icon's pictures are rendered with the resources, since
# the window carries them too.)

set(data ${PROJECT_SOURCE_DIR}/data)
set(out ${PROJECT_BINARY_DIR}/generated/data)
file(MAKE_DIRECTORY ${out})

# The changelog's newest entry names the version this build carries.
file(STRINGS ${data}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^pixel-paths \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "data/changelog starts with '${newest}'; its newest entry must be "
                        "version ${PROJECT_VERSION}, the project's version")
endif()

configure_file(${data}/${APP_ID}.metainfo.xml.in ${out}/${APP_ID}.metainfo.xml @ONLY)
configure_file(${data}/pixel-paths.1.in ${out}/pixel-paths.1 @ONLY)

# gzip -n: no name or time stamp inside, so the same sources give the same bytes. Each file is
# compressed beside its copy in the build tree (-k keeps that copy, -f overwrites an older .gz).
find_program(GZIP gzip REQUIRED)
configure_file(${data}/changelog ${out}/changelog COPYONLY)
set(compressed "")
foreach(name pixel-paths.1 changelog)
    add_custom_command(
        OUTPUT ${out}/${name}.gz
        COMMAND ${GZIP} -9 -n -k -f ${out}/${name}
        DEPENDS ${out}/${name}
        COMMENT "Compressing ${name}"
        VERBATIM
    )
    list(APPEND compressed ${out}/${name}.gz)
endforeach()
# Built with the program (it depends on them), so that whatever builds the program builds what
# `cmake --install` and cpack copy beside it.
add_custom_target(desktop_files ALL DEPENDS ${compressed})
add_dependencies(pixel-paths desktop_files)
