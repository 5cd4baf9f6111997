# Where `cmake --install` and the Debian package put things: the plug-in bundles
# where Linux hosts look for them system-wide, the apps on the PATH.
# (lib/, not Debian's multiarch library folder: hosts look in /usr/lib/vst3, /usr/lib/lv2 and /usr/lib/clap.)
set(PELN_VST3_BUNDLE "$<TARGET_GENEX_EVAL:PelnRumo_VST3,$<TARGET_PROPERTY:PelnRumo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(PELN_LV2_BUNDLE "$<TARGET_GENEX_EVAL:PelnRumo_LV2,$<TARGET_PROPERTY:PelnRumo_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")

install(DIRECTORY "${PELN_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${PELN_LV2_BUNDLE}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:PelnRumo_Standalone>" DESTINATION bin RENAME peln-rumo)
if(PELN_CLAP)
    install(PROGRAMS "$<TARGET_FILE:PelnRumo_CLAP>" DESTINATION lib/clap)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peln-rumo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${PELN_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${PELN_COMPANY_NAME} <${PELN_COMPANY_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PELN_PRODUCT_NAME}: ${PELN_DESCRIPTION} synthesiser (VST3, LV2, CLAP, Standalone)")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PELN_COMPANY_WEBSITE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # peln-rumo_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries the binaries link, found by dpkg-shlibdeps
# The app loads libjack when it starts rather than linking it: JACK is offered when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
