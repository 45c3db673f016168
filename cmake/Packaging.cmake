# Debian packages by CPack (scripts/package): `volandra`, the game's two programs and their data
# (component game), and `volandra-scores`, the score server (component scores). Their library
# dependencies come from dpkg-shlibdeps reading the programs; the fonts come from Debian's own
# package rather than a copy (engine/render/FontLibrary reads them where fonts-dejavu-core puts
# them).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME volandra)
set(CPACK_PACKAGE_VENDOR "The Volandra developers")
# The maintainer's address: a builder who ships the packages sets their own.
set(VOLANDRA_PACKAGE_MAINTAINER "Volandra developers <volandra@volandra.invalid>"
    CACHE STRING "the Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${VOLANDRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs stripped (their debug symbols would go in a -dbgsym package).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game scores)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://volandra.invalid/")
# The files are written by root whoever builds (scripts/package runs dpkg-deb under fakeroot
# when it is not root itself).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME volandra)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "arcade table football against the clock\n"
    "Volandra is an arcade table-football game: the player shoots a striker's ball\n"
    "past sliding rods of defenders against a countdown clock; goals and power-ups\n"
    "buy time and points, and an online table keeps the high scores. This package\n"
    "holds the game in a window (volandra) and its headless runner\n"
    "(volandra-headless), which plays scripted or built-in-player matches without a\n"
    "display.")

set(CPACK_DEBIAN_SCORES_PACKAGE_NAME volandra-scores)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SCORES_DESCRIPTION
    "online high-score server for the Volandra game\n"
    "volandra-scores keeps the game's high-score tables in SQLite or PostgreSQL and\n"
    "serves them over HTTP or HTTPS; adds are checked against a key shared with the\n"
    "game. The package runs it as a systemd service under a system user of its own.")
# systemd-sysusers makes its user; the unit needs systemd to run at all.
set(CPACK_DEBIAN_SCORES_PACKAGE_DEPENDS systemd)
set(CPACK_DEBIAN_SCORES_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/scores/postinst ${PROJECT_SOURCE_DIR}/packaging/scores/prerm
    ${PROJECT_SOURCE_DIR}/packaging/scores/postrm ${PROJECT_SOURCE_DIR}/packaging/scores/conffiles)

include(CPack)
