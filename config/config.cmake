set(PELKO_EMBEDDED_CPP ${CMAKE_BINARY_DIR}/generated/embedded.cpp)
add_custom_command(
  OUTPUT ${PELKO_EMBEDDED_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${PELKO_EMBEDDED_CPP}
          --table page_assets ${PELKO_UI_DIST}
          --blob program_icon_png ${CMAKE_SOURCE_DIR}/icons/icon.png
          --blob default_icon_rgba ${CMAKE_SOURCE_DIR}/icons/icon-32.rgba
  DEPENDS embed_assets ${CMAKE_BINARY_DIR}/ui-dist.stamp
          ${CMAKE_SOURCE_DIR}/icons/icon.png ${CMAKE_SOURCE_DIR}/icons/icon-32.rgba
  COMMENT "Embedding the page and the icons"
  VERBATIM)

add_library(pelko_config STATIC ${CMAKE_SOURCE_DIR}/config/app_config.cpp ${PELKO_EMBEDDED_CPP})
pelko_module_headers(pelko_config config ${CMAKE_SOURCE_DIR}/config)
target_link_libraries(pelko_config PUBLIC pelko_framework pelko_recordings_folder)
target_compile_definitions(pelko_config PRIVATE
  PELKO_IDENTIFIER="${PELKO_IDENTIFIER}"
  PELKO_UPDATE_HOST="${PELKO_UPDATE_HOST}"
  PELKO_UPDATER_PUBKEY="${PELKO_UPDATER_PUBKEY}"
  PELKO_SERVER_PORT=${PELKO_SERVER_PORT})
