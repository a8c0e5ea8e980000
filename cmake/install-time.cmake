# Steps that can only run once the install prefix is final, that is while `cmake --install` runs
# (`--prefix` may change it after configuring). Included by the install script and at configure time.

# Writes the desktop entry from TEMPLATE to OUTPUT with Exec naming the program by its absolute path,
# so a per-user install starts from the menu before ~/.local/bin is on the session's PATH.
function(tavolux_write_desktop_entry template output program)
  # The path is written as a quoted Exec argument: refuse the characters that would need escaping.
  if(program MATCHES "[\"`$\\\\%]")
    message(FATAL_ERROR "Install path unsuitable for a desktop entry's Exec line: ${program}")
  endif()
  set(TAVOLUX_DESKTOP_EXEC "\"${program}\"")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

# Refreshes the desktop's caches under DATADIR so the menu entry, the project file type and the
# icons show without logging out. Skipped for staged installs (DESTDIR): packages refresh caches
# on the target system.
function(tavolux_refresh_desktop_caches datadir)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  tavolux_run_cache_tool(update-mime-database "${datadir}/mime")
  tavolux_run_cache_tool(update-desktop-database -q "${datadir}/applications")
  if(EXISTS "${datadir}/icons/hicolor")
    # -t: a per-user hicolor folder has no index.theme of its own.
    tavolux_run_cache_tool(gtk-update-icon-cache -q -t -f "${datadir}/icons/hicolor")
  endif()
endfunction()

# A missing tool or a failing refresh is reported but does not fail the install: the files are
# in place and the cache can be refreshed by hand.
function(tavolux_run_cache_tool tool)
  find_program(tool_path "${tool}" NO_CACHE)
  if(NOT tool_path)
    message(STATUS "Not found, cache left as it is: ${tool}")
    return()
  endif()
  list(JOIN ARGN " " arguments)
  message(STATUS "Refreshing: ${tool} ${arguments}")
  execute_process(COMMAND "${tool_path}" ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "${tool} failed (${result}); run it again by hand once the cause is fixed")
  endif()
endfunction()
