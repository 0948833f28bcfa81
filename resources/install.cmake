# The desktop program's menu entry and icon. (The shipped icon-cache is
# installed with the icons library.)
include(GNUInstallDirs)
if(QUILLMOOR_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/quillmoor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/quillmoor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
