# What an installation needs besides the programs: the shipped icon-cache
# (found by the start-up under <prefix>/share/quillmoor/) and, with the
# desktop program, its menu entry and icon.
include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icon-cache
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmoor)
if(QUILLMOOR_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/quillmoor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/quillmoor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
