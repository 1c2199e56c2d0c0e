# What an install holds beside the programs (trawlix_program installs those), and the
# Debian package. Two kinds of install, two menu entries:
# - cmake --install, into a program directory its user can write (by default ~/.local):
#   the entry starts Updrift, which brings the directory up to date and starts Trawlix.
# - the package (cpack -G DEB), installed system-wide where its user cannot write: the
#   entry starts Trawlix directly; Updrift is shipped but has nothing to update there.
include(${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake)

# Written at install time, so that its path follows the prefix the install is given.
set(user_entry ${CMAKE_BINARY_DIR}/install/trawlix-updrift.desktop)
install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")
    trawlix_desktop_exec(TRAWLIX_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/Updrift\")
    configure_file(\"${PROJECT_SOURCE_DIR}/res/updrift/updrift.desktop.in\"
                   \"${user_entry}\" @ONLY)"
    COMPONENT user_menu)
install(FILES ${user_entry} DESTINATION share/applications COMPONENT user_menu)
install(FILES ${PROJECT_SOURCE_DIR}/res/updrift/icon131.png
        DESTINATION share/icons/hicolor/64x64/apps RENAME updrift.png COMPONENT user_menu)

# The package's entry, left out of a plain install.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
trawlix_desktop_exec(TRAWLIX_EXEC "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/Trawlix")
configure_file(${PROJECT_SOURCE_DIR}/res/trawlix.desktop.in
               ${CMAKE_BINARY_DIR}/package/trawlix.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/trawlix.desktop DESTINATION share/applications
        COMPONENT package_menu EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/res/trawlix.png DESTINATION share/icons/hicolor/48x48/apps
        COMPONENT package_menu EXCLUDE_FROM_ALL)

# One .deb of the programs (the resources are built into them) and the package's entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trawlix)
set(CPACK_PACKAGE_VENDOR "Trawlix")
set(CPACK_PACKAGE_CONTACT "Trawlix developers <dev@trawlix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Korean document finder: own disks, a web crawl, a form site and a torrent index")
set(CPACK_PACKAGE_DESCRIPTION
    "Trawlix searches the user's disks, a breadth-first web crawl, a document-form site and a torrent index at once, into one result list. Also: Updrift, its update manager for per-user installs, and trawlix-crawl, the web crawl from the console.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package_menu)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, found by dpkg-shlibdeps; then what they load or start
# without linking it: Qt's window-system plugins and xdg-open, which opens a result.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
# Korean text, Korean standard buttons, and the trust store for https services.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum, qt6-translations-l10n, ca-certificates")
include(CPack)
