# Run by cpack on the files staged for the .deb: the changelog's trailer names whoever built the
# package, as the package's maintainer, since a Debian changelog entry carries its maker's address.
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/changelog.gz")
list(FILTER changelogs INCLUDE REGEX "/doc/pixel-paths/changelog.gz$")
foreach(changelog IN LISTS changelogs)
    cmake_path(REPLACE_EXTENSION changelog LAST_ONLY "" OUTPUT_VARIABLE plain)
    execute_process(COMMAND ${GZIP} -d -f ${changelog} COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${plain} text)
    string(REGEX REPLACE "\n -- [^\n]*  ([A-Z][a-z][a-z], [^\n]*)" "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  \\1" text "${text}")
    file(WRITE ${plain} "${text}")
    execute_process(COMMAND ${GZIP} -9 -n -f ${plain} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
