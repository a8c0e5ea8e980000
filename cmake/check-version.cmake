# Checks that the files which must state the program's version by hand agree with the build's:
# the page's package.json, the newest release of the AppStream data and the newest entry of the
# Debian changelog (the build's version, or it followed by a package revision).
# Run with -DVERSION= -DPACKAGE_JSON= -DMETAINFO= -DCHANGELOG= -P check-version.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${PACKAGE_JSON}" package_json)
string(JSON package_version ERROR_VARIABLE json_error GET "${package_json}" version)
if(json_error)
  message(FATAL_ERROR "${PACKAGE_JSON} states no version: ${json_error}")
endif()

# AppStream lists releases newest first.
file(READ "${METAINFO}" metainfo_xml)
if(NOT metainfo_xml MATCHES "<release [^>]*version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO} lists no release")
endif()
set(release_version "${CMAKE_MATCH_1}")

# The changelog's first line names the newest entry: "tavolux (VERSION) DISTRIBUTION; …".
file(STRINGS "${CHANGELOG}" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tavolux \\(([^) ]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG} starts with no entry: ${changelog_head}")
endif()
string(REGEX REPLACE "-[^-]+$" "" changelog_version "${CMAKE_MATCH_1}")

set(mismatches "")
if(NOT package_version STREQUAL VERSION)
  string(APPEND mismatches "\n  ${PACKAGE_JSON}: ${package_version}")
endif()
if(NOT release_version STREQUAL VERSION)
  string(APPEND mismatches "\n  ${METAINFO} (newest release): ${release_version}")
endif()
if(NOT changelog_version STREQUAL VERSION)
  string(APPEND mismatches "\n  ${CHANGELOG} (newest entry): ${changelog_version}")
endif()
if(mismatches)
  message(FATAL_ERROR "The build's version is ${VERSION} (project() in CMakeLists.txt), but:"
                      "${mismatches}")
endif()
