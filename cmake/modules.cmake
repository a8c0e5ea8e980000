# Each folder under backend/ is one library, reached as "<folder>/<header>.h". A library's include
# root holds a link to its own folder alone, so a target sees a module's headers only when it links
# that module: an include across a boundary that is not declared fails to compile.
#
#   tavolux_module(NAME SOURCES file... [PUBLIC target...] [PRIVATE target...])
function(tavolux_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${name}" SYMBOLIC)
  add_library(tavolux_${name} STATIC ${arg_SOURCES})
  target_include_directories(tavolux_${name} PUBLIC "${root}")
  target_compile_options(tavolux_${name} PRIVATE -Wall -Wextra)
  target_link_libraries(tavolux_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()
