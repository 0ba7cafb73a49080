# The Debian package (scripts/package): everything `cmake --install` lays out under /usr, with the
# libraries it needs found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelsetup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QS_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed into a staging folder through DESTDIR, so the menu entry names /usr/bin, not it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt's own Japanese texts (file dialogs, message box buttons); without them those stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compose and edit channel settings files for the Quorvel IRC client")
# The extended description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small tool with a Japanese interface that writes and edits the channel
settings files (*.qchannel) of the Quorvel IRC chat client: where to connect,
with a server picked from a catalogue or typed freely, the port and encoding of
the connection, the channels to join and which of them to join automatically,
and the channel to open first with its message.")
include(CPack)
