# Writes the resource bundle description for the built page: every file under DIST, served at
# PREFIX/<relative path>. Text files are compressed; images are stored as they are.
# Run with -DDIST= -DOUTPUT= -DPREFIX= -P list_page_files.cmake

cmake_policy(SET CMP0057 NEW)  # IN_LIST
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
if(NOT "index.html" IN_LIST files)
  message(FATAL_ERROR "${DIST} has no index.html: the page build failed")
endif()
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${PREFIX}\">\n")
foreach(file IN LISTS files)
  if(file MATCHES "\\.(html|js|mjs|css|json|svg|txt|map)$")
    string(APPEND xml "    <file compressed=\"true\">${file}</file>\n")
  else()
    string(APPEND xml "    <file>${file}</file>\n")
  endif()
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE "${OUTPUT}" "${xml}")
