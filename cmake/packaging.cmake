# Debian packages of the client (kelumo) and of the reference server
# (kelumo-server), made by `cpack` in the build tree:
#
#   cmake --build build && (cd build && cpack)
#
# The install rules of the programs live beside them (host/, server/); this
# file adds the desktop integration, the service files and the package
# settings. scripts/package-check.sh builds, installs, runs and removes both.
if(NOT UNIX OR APPLE)
  return()
endif()

set(KELUMO_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(KELUMO_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(KELUMO_RELEASE_DATE "2026-12-15")
set(KELUMO_APP_ID "app.kelumo.kelumo")

# file.gz beside file, compressed the way Debian wants it: best compression,
# no name or time stamp in the header (reproducible).
function(kelumo_gzip file)
  execute_process(COMMAND gzip -9nc ${file} OUTPUT_FILE ${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Documentation every Debian package carries: copyright and a compressed changelog.
function(kelumo_package_docs component package)
  set(PACKAGE ${package})
  configure_file(${KELUMO_PACKAGING_DIR}/changelog ${KELUMO_PACKAGING_OUT}/${package}/changelog.Debian @ONLY)
  kelumo_gzip(${KELUMO_PACKAGING_OUT}/${package}/changelog.Debian)
  install(FILES ${KELUMO_PACKAGING_DIR}/copyright ${KELUMO_PACKAGING_OUT}/${package}/changelog.Debian.gz
          DESTINATION share/doc/${package} COMPONENT ${component})
  install(FILES ${KELUMO_PACKAGING_DIR}/${component}/lintian-overrides DESTINATION share/lintian/overrides
          RENAME ${package} COMPONENT ${component})
endfunction()

function(kelumo_man_page component source section)
  get_filename_component(name ${source} NAME)
  configure_file(${source} ${KELUMO_PACKAGING_OUT}/man/${name} @ONLY)
  kelumo_gzip(${KELUMO_PACKAGING_OUT}/man/${name})
  install(FILES ${KELUMO_PACKAGING_OUT}/man/${name}.gz DESTINATION share/man/man${section} COMPONENT ${component})
endfunction()

# --- client: desktop entry, icons, AppStream metainfo, manual page ---------
install(FILES ${KELUMO_PACKAGING_DIR}/client/${KELUMO_APP_ID}.desktop
        DESTINATION share/applications COMPONENT client)
configure_file(${KELUMO_PACKAGING_DIR}/client/${KELUMO_APP_ID}.metainfo.xml
               ${KELUMO_PACKAGING_OUT}/${KELUMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KELUMO_PACKAGING_OUT}/${KELUMO_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT client)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/host/icon/kelumo.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)

# The PNG sizes of the icon theme, drawn by the icon's own script.
find_program(KELUMO_PYTHON3 python3)
if(KELUMO_PYTHON3)
  set(icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${KELUMO_PACKAGING_OUT}/icons/${size}/kelumo.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${KELUMO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/host/icon/make_icon.py --png ${size} ${png}
                       DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/icon/make_icon.py
                       COMMENT "Icon ${size}x${size}" VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT client)
  endforeach()
  add_custom_target(kelumo_icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "python3 not found: the client package will only carry the scalable icon")
endif()

kelumo_man_page(client ${KELUMO_PACKAGING_DIR}/client/kelumo.1 1)
kelumo_package_docs(client kelumo)

# --- server: systemd unit, manual page, nginx example; user and data folder in postinst ---
if(TARGET kelumo-server)
  # /lib rather than /usr/lib: Debian 12 keeps its units there (usrmerge aside).
  install(FILES ${KELUMO_PACKAGING_DIR}/server/kelumo-server.service
          DESTINATION /lib/systemd/system COMPONENT server)
  kelumo_man_page(server ${KELUMO_PACKAGING_DIR}/server/kelumo-server.1 1)
  # nginx in front of several hosts: an example to copy to /etc/nginx/conf.d/ and fill in.
  install(FILES ${KELUMO_PACKAGING_DIR}/nginx/kelumo.conf
          DESTINATION share/doc/kelumo-server/examples/nginx COMPONENT server)
  kelumo_package_docs(server kelumo-server)
endif()

# --- CPack ------------------------------------------------------------------
# lintian reports no error and no warning. Its remaining information tags:
# hardening-no-bindnow and hardening-no-fortify-functions (the project's
# compiler flags, not the packaging's: no -Wl,-z,now; the fortified calls are
# simply absent from some objects), binary-has-unneeded-section .comment
# (strip leaves the compiler's note), package-supports-alternative-init-but-
# no-init.d-script (systemd only), spelling-error-in-binary (French messages).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelumo)
set(CPACK_PACKAGE_VENDOR Kelumo)
set(CPACK_PACKAGE_CONTACT "Kelumo <packages@kelumo.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
if(TARGET kelumo-server)
  set(CPACK_COMPONENTS_ALL client server)
else()
  set(CPACK_COMPONENTS_ALL client)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kelumo.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps resolves the client's private libraries in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/app)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME kelumo)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
# The keyring keeps the session token; any Secret Service provider will do.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc | kwalletmanager")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "desktop client for the management of sports clubs
Kelumo is the desktop client of a sports club's management server.
Super-administrators manage the studios; administrators their members,
coaches, courses, rooms, prices and invoices; coaches their courses and
exercise plans; members book their courses.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kelumo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# adduser for the service user; the SQLite driver is a Qt plugin (dlopened).
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${KELUMO_PACKAGING_DIR}/server/postinst ${KELUMO_PACKAGING_DIR}/server/prerm
    ${KELUMO_PACKAGING_DIR}/server/postrm)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "reference REST server of Kelumo
kelumo-server answers the Kelumo client over HTTP, on SQLite or PostgreSQL.
The package runs it as its own system user through a systemd unit, with its
database and its token signing key (owner-only) in /var/lib/kelumo-server.")

include(CPack)
