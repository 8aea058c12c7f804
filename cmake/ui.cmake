# Builds the page with Vite into the build tree, then embeds it (and the icons) into a generated
# source file of brotli streams.
find_program(NPX npx REQUIRED)
set(PELKO_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(PELKO_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
file(GLOB_RECURSE PELKO_UI_SOURCES CONFIGURE_DEPENDS
     ${PELKO_UI_DIR}/src/*.ts ${PELKO_UI_DIR}/src/*.tsx ${PELKO_UI_DIR}/src/*.css)
list(FILTER PELKO_UI_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui-dist.stamp
  # Settings the page reads at build time travel as Vite's environment variables.
  COMMAND ${CMAKE_COMMAND} -E env VITE_SITE_ADDRESS=${PELKO_SITE_URL}
          ${NPX} vite build --logLevel warn --outDir ${PELKO_UI_DIST}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui-dist.stamp
  WORKING_DIRECTORY ${PELKO_UI_DIR}
  DEPENDS ${PELKO_UI_SOURCES} ${PELKO_UI_DIR}/index.html ${PELKO_UI_DIR}/vite.config.ts
          ${PELKO_UI_DIR}/package-lock.json
  COMMENT "Building the page"
  VERBATIM)
