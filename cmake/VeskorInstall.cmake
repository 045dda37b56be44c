# What `cmake --install` and the Debian package put where a desktop expects it. The program
# knows itself installed by its menu entry in PREFIX/share/applications beside PREFIX/bin, and
# then keeps its data in the user's folder and its machine-wide settings in /etc/veskor.
set(desktop_dir ${PROJECT_SOURCE_DIR}/data/desktop)

install(TARGETS veskor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_dir}/ru.ormelin.veskor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/ru.ormelin.veskor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/veskor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_dir}/veskor-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME veskor.png)

# Debian wants the manual page and the changelog compressed, without a time stamp in the gzip
# header, so that two builds give the same package.
set(doc_build ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_build})
set(VESKOR_PACKAGE_MAINTAINER "Ormelin <veskor@ormelin.invalid>"
  CACHE STRING "The maintainer named in the Debian package")
configure_file(${desktop_dir}/changelog.in ${doc_build}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(pair "veskor.1:${desktop_dir}/veskor.1" "changelog:${doc_build}/changelog")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT ${doc_build}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${doc_build}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed_docs ${doc_build}/${name}.gz)
endforeach()
add_custom_target(veskor_docs ALL DEPENDS ${compressed_docs})
install(FILES ${doc_build}/veskor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc_build}/changelog.gz ${desktop_dir}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veskor)

set(CPACK_PACKAGE_NAME veskor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ormelin)
set(CPACK_PACKAGE_CONTACT "${VESKOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "laboratory journal of a toxicology laboratory")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION
  "The register of analyses of a toxicology laboratory, one record per
analysed object: browsed, searched, filtered, sorted, edited, printed
and archived once a year. The journal is an SQLite file of the user's
or the laboratory's data folder, or a shared PostgreSQL database.
All its text is Russian.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name at run time, so the library scan cannot find them: the SQL drivers of the
# embedded file, the server and ODBC, and Qt's own Russian translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-translations-l10n")
# The tests and benchmarks build into the same tree but install nothing, so packaging waits
# only for the program, not for them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
