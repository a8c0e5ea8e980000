# Desktop integration: `cmake --install` puts the program, its image module, its menu entry, the project file type,
# the icons and the AppStream data under the prefix, then refreshes the desktop's caches.
include(GNUInstallDirs)

set(TAVOLUX_APP_ID io.github.tavolux.Tavolux)
set(TAVOLUX_ICON_SOURCE "${PROJECT_SOURCE_DIR}/resources/${TAVOLUX_APP_ID}.png"
    CACHE FILEPATH "Square PNG (512 × 512) the installed desktop icons are made from")
set(TAVOLUX_ICON_SIZES 16 24 32 48 64 128 256 512)

set(tavolux_data_dir "${PROJECT_SOURCE_DIR}/data")
set(tavolux_desktop_template "${tavolux_data_dir}/${TAVOLUX_APP_ID}.desktop.in")
set(tavolux_metainfo "${tavolux_data_dir}/${TAVOLUX_APP_ID}.metainfo.xml")
set(tavolux_mime_package "${tavolux_data_dir}/${TAVOLUX_APP_ID}.mime.xml")
include("${CMAKE_CURRENT_LIST_DIR}/install-time.cmake")

if(TARGET tavolux)
  install(TARGETS tavolux RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # In the program's own library folder, where the program looks for it from its own place.
  install(TARGETS tavolux-imaging LIBRARY DESTINATION "${TAVOLUX_IMAGE_MODULE_INSTALL_DIR}")
endif()

# The entry written now, for the configured prefix, is the one the tests validate; the installed
# one is written again at install time because `--prefix` may change the program's path.
set(tavolux_desktop_entry "${PROJECT_BINARY_DIR}/data/${TAVOLUX_APP_ID}.desktop")
tavolux_write_desktop_entry("${tavolux_desktop_template}" "${tavolux_desktop_entry}"
                            "${CMAKE_INSTALL_FULL_BINDIR}/tavolux")
set(tavolux_staged_entry "${PROJECT_BINARY_DIR}/data/install/${TAVOLUX_APP_ID}.desktop")
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/install-time.cmake\")
  tavolux_write_desktop_entry(\"${tavolux_desktop_template}\" \"${tavolux_staged_entry}\"
                              \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavolux\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${tavolux_staged_entry}\")
")

install(FILES "${tavolux_mime_package}" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
        RENAME "${TAVOLUX_APP_ID}.xml")
install(FILES "${tavolux_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The licences of what the program carries besides its own code: the face model (Apache-2.0),
# embedded in the program, and the page's typeface, Inter (SIL Open Font License 1.1).
install(FILES "${TAVOLUX_FACE_MODEL_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        RENAME face-model-LICENSE.txt)
install(FILES "${PROJECT_SOURCE_DIR}/ui/public/Inter-LICENSE.txt" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Icons at the sizes desktops look for, scaled from the one application icon at build time.
set(tavolux_icon_files)
if(EXISTS "${TAVOLUX_ICON_SOURCE}")
  find_program(TAVOLUX_VIPS vips REQUIRED)
  foreach(size IN LISTS TAVOLUX_ICON_SIZES)
    set(icon_dir "${PROJECT_BINARY_DIR}/data/icons/${size}x${size}")
    set(icon "${icon_dir}/${TAVOLUX_APP_ID}.png")
    add_custom_command(
      OUTPUT "${icon}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
      COMMAND "${TAVOLUX_VIPS}" thumbnail "${TAVOLUX_ICON_SOURCE}" "${icon}[strip]" ${size}
      DEPENDS "${TAVOLUX_ICON_SOURCE}"
      COMMENT "Scaling the application icon to ${size}×${size}"
      VERBATIM)
    install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
    list(APPEND tavolux_icon_files "${icon}")
  endforeach()
  add_custom_target(tavolux_icons ALL DEPENDS ${tavolux_icon_files})
else()
  message(WARNING "No application icon at ${TAVOLUX_ICON_SOURCE}: `cmake --install` leaves "
                  "the desktop icons out (set TAVOLUX_ICON_SOURCE to the 512 × 512 PNG)")
endif()

install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/install-time.cmake\")
  tavolux_refresh_desktop_caches(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
")

# Tests: the data files are valid and state the build's version, and an install into a staging
# folder puts every file in place.
add_test(NAME desktop_data_valid
         COMMAND "${CMAKE_COMMAND}"
                 "-DDESKTOP_ENTRY=${tavolux_desktop_entry}"
                 "-DMETAINFO=${tavolux_metainfo}"
                 "-DMIME_PACKAGE=${tavolux_mime_package}"
                 "-DWORK_DIR=${PROJECT_BINARY_DIR}/data/check-data"
                 -P "${CMAKE_CURRENT_LIST_DIR}/check-desktop-data.cmake")
add_test(NAME version_stated_once
         COMMAND "${CMAKE_COMMAND}"
                 "-DVERSION=${PROJECT_VERSION}"
                 "-DPACKAGE_JSON=${PROJECT_SOURCE_DIR}/ui/package.json"
                 "-DMETAINFO=${tavolux_metainfo}"
                 "-DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog"
                 -P "${CMAKE_CURRENT_LIST_DIR}/check-version.cmake")
# The package's own files: the machine-readable copyright file and the manual page.
add_test(NAME debian_copyright_format
         COMMAND "${CMAKE_COMMAND}" "-DCOPYRIGHT=${PROJECT_SOURCE_DIR}/debian/copyright"
                 -P "${CMAKE_CURRENT_LIST_DIR}/check-copyright.cmake")
# groff exits 0 on warnings: any remark fails the test.
add_test(NAME man_page_renders
         COMMAND sh -c "remarks=$(groff -man -ww -z \"$1\" 2>&1) && [ -z \"$remarks\" ] ||
                        { echo \"$remarks\"; exit 1; }"
                 sh "${PROJECT_SOURCE_DIR}/data/tavolux.1")
set(tavolux_installs_program OFF)
if(TARGET tavolux)
  set(tavolux_installs_program ON)
endif()
set(tavolux_installs_icons OFF)
if(tavolux_icon_files)
  set(tavolux_installs_icons ON)
endif()
string(JOIN "," tavolux_icon_size_text ${TAVOLUX_ICON_SIZES})
add_test(NAME desktop_install_layout
         COMMAND "${CMAKE_COMMAND}"
                 "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
                 "-DAPP_ID=${TAVOLUX_APP_ID}"
                 "-DEXPECT_PROGRAM=${tavolux_installs_program}"
                 "-DIMAGE_MODULE=${TAVOLUX_IMAGE_MODULE_INSTALL_DIR}/tavolux-imaging.so"
                 "-DEXPECT_ICONS=${tavolux_installs_icons}"
                 "-DICON_SIZES=${tavolux_icon_size_text}"
                 -P "${CMAKE_CURRENT_LIST_DIR}/check-install.cmake")
