# Installs the build into a staging folder (DESTDIR) under the prefix /usr and checks that every
# desktop file lands where desktops look for it.
# Run with -DBUILD_DIR= -DAPP_ID= -DEXPECT_PROGRAM=ON|OFF -DIMAGE_MODULE=lib/…/tavolux-imaging.so
#   -DEXPECT_ICONS=ON|OFF -DICON_SIZES=16,24,…
#   -P check-install.cmake

cmake_minimum_required(VERSION 3.25)

set(stage "${BUILD_DIR}/data/check-install")
file(REMOVE_RECURSE "${stage}")
# Naming the default component makes cmake write install_manifest_Unspecified.txt, which leaves
# the install_manifest.txt of a real install (used to uninstall) alone.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr --component Unspecified
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(REMOVE "${BUILD_DIR}/install_manifest_Unspecified.txt")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

set(share "${stage}/usr/share")
set(expected
  "${share}/applications/${APP_ID}.desktop"
  "${share}/mime/packages/${APP_ID}.xml"
  "${share}/metainfo/${APP_ID}.metainfo.xml"
  "${share}/doc/tavolux/face-model-LICENSE.txt"
  "${share}/doc/tavolux/Inter-LICENSE.txt")
if(EXPECT_PROGRAM)
  list(APPEND expected "${stage}/usr/bin/tavolux" "${stage}/usr/${IMAGE_MODULE}")
endif()
string(REPLACE "," ";" icon_sizes "${ICON_SIZES}")
if(EXPECT_ICONS)
  foreach(size IN LISTS icon_sizes)
    list(APPEND expected "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  endforeach()
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}\n${log}")
  endif()
endforeach()

# The menu entry starts the program where it was installed, not where the build configured it.
file(STRINGS "${share}/applications/${APP_ID}.desktop" exec_lines REGEX "^Exec=")
if(NOT exec_lines STREQUAL "Exec=\"/usr/bin/tavolux\" %f")
  message(FATAL_ERROR "installed desktop entry has ${exec_lines}, not the installed program")
endif()

# Each icon is a PNG of its folder's size (width and height follow the 8-byte signature and the
# IHDR chunk's length and type).
if(EXPECT_ICONS)
  foreach(size IN LISTS icon_sizes)
    set(icon "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
    file(READ "${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
      message(FATAL_ERROR "${icon}: expected a ${size}×${size} PNG, found ${width}×${height}")
    endif()
  endforeach()
endif()

# A staged install belongs to a package: the target system refreshes its caches, not the build.
foreach(cache mime/mime.cache applications/mimeinfo.cache icons/hicolor/icon-theme.cache)
  if(EXISTS "${share}/${cache}")
    message(FATAL_ERROR "staged install wrote a desktop cache: ${cache}")
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
