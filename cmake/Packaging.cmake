# The Debian package: `cmake --build build --target package` writes
# build/orbex-remote_<version>_<arch>.deb with everything the install rules
# install. Its dependencies come from the binaries (dpkg-shlibdeps).

# dpkg orders versions by their digit groups as numbers, so the product
# version serves as the upstream version as it is, once known to be valid.
if(NOT ORBEX_PRODUCT_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
    message(FATAL_ERROR "ORBEX_PRODUCT_VERSION \"${ORBEX_PRODUCT_VERSION}\" is no Debian "
                        "upstream version: start with a digit, then use only A-Z a-z 0-9 . + ~")
endif()

set(ORBEX_PACKAGE_MAINTAINER "ORBEX remote control maintainers <maintainers@orbex-remote.example>"
    CACHE STRING "The package's Maintainer field: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbex-remote)
set(CPACK_PACKAGE_VERSION ${ORBEX_PRODUCT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${ORBEX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote control of an ORBEX video scan converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Controls an ORBEX video scan converter, a device that turns a computer picture
into NTSC, PAL or NTSC J, over an RS-232 line at 9600 baud: shows the device's
status, adjusts the picture and the signal paths, and gives whole-unit
commands. A debug console logs and sends the raw commands.

Includes orbex-devsim, an emulator of the device on a pseudo-terminal, for
work without the hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The full package version, for the package's changelog.
set(ORBEX_DEBIAN_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
