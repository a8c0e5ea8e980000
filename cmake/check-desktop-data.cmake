# Checks the desktop data files: the entry and the AppStream file pass their validators, the MIME
# package compiles and maps *.tvq to the project type, and all three name the same type.
# Run with -DDESKTOP_ENTRY= -DMETAINFO= -DMIME_PACKAGE= -DWORK_DIR= -P check-desktop-data.cmake

cmake_minimum_required(VERSION 3.25)

function(require_tool var tool package)
  find_program(${var} "${tool}" NO_CACHE)
  if(NOT ${var})
    message(FATAL_ERROR "${tool} not found: install ${package}")
  endif()
  set(${var} "${${var}}" PARENT_SCOPE)
endfunction()

require_tool(desktop_file_validate desktop-file-validate desktop-file-utils)
require_tool(appstreamcli appstreamcli appstream)
require_tool(update_mime_database update-mime-database shared-mime-info)

# desktop-file-validate exits 0 on warnings and hints; any remark counts as a failure here.
execute_process(COMMAND "${desktop_file_validate}" "${DESKTOP_ENTRY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE remarks ERROR_VARIABLE remarks)
if(NOT result EQUAL 0 OR NOT remarks STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${DESKTOP_ENTRY}:\n${remarks}")
endif()

# appstreamcli passes a file with infos; infos (I:) fail here too, pedantic notes (P:) do not.
execute_process(COMMAND "${appstreamcli}" validate --no-net --explain "${METAINFO}"
                RESULT_VARIABLE result OUTPUT_VARIABLE remarks ERROR_VARIABLE remarks)
if(NOT result EQUAL 0 OR remarks MATCHES "(^|\n)[EWI]: ")
  message(FATAL_ERROR "appstreamcli validate ${METAINFO}:\n${remarks}")
endif()

file(READ "${MIME_PACKAGE}" mime_xml)
if(NOT mime_xml MATCHES "<mime-type type=\"([^\"]+)\"")
  message(FATAL_ERROR "${MIME_PACKAGE} declares no <mime-type type=...>")
endif()
set(project_type "${CMAKE_MATCH_1}")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/mime/packages")
file(COPY "${MIME_PACKAGE}" DESTINATION "${WORK_DIR}/mime/packages")
# On the search path, so the tool has nothing to say but errors.
set(ENV{XDG_DATA_HOME} "${WORK_DIR}")
execute_process(COMMAND "${update_mime_database}" "${WORK_DIR}/mime"
                RESULT_VARIABLE result OUTPUT_VARIABLE remarks ERROR_VARIABLE remarks)
if(NOT result EQUAL 0 OR NOT remarks STREQUAL "")
  message(FATAL_ERROR "update-mime-database rejected ${MIME_PACKAGE}:\n${remarks}")
endif()

function(expect_line file line)
  file(STRINGS "${file}" lines)
  if(NOT line IN_LIST lines)
    message(FATAL_ERROR "${file} has no line \"${line}\"")
  endif()
endfunction()
expect_line("${WORK_DIR}/mime/globs2" "50:${project_type}:*.tvq")
expect_line("${WORK_DIR}/mime/subclasses" "${project_type} application/gzip")
expect_line("${DESKTOP_ENTRY}" "MimeType=${project_type};")
file(READ "${METAINFO}" metainfo_xml)
if(NOT metainfo_xml MATCHES "<mediatype>${project_type}</mediatype>")
  message(FATAL_ERROR "${METAINFO} does not list ${project_type} among the types it provides")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
