# The Debian package: `cmake --build <dir> --target package` makes
# quarnel_<version>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quarnel developers")
set(CPACK_PACKAGE_CONTACT "${QUARNEL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARNEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries' packages come from the binaries; the dialogs' Ming face and Qt's own
# translations are read at run time, which no library link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, qt6-translations-l10n")
# Without a display the window's message points to xvfb-run.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "list, sort and repair data-logger files
Quarnel shows the records of binary data-log files (the fixed-size,
time-stamped records that data loggers write) in a report list that sorts by
any column, and repairs a log in place: records in time order, summary times
moved to the start of their minute, hour or day, repeated times dropped, the
former file kept beside it.
.
The command-line companion quarnel-cli lists, checks and repairs logs from a
shell or a script.")
include(CPack)
