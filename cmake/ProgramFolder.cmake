# Assembles the program folder ${QV_BIN_DIR}: the executables sit next to data/,
# cfg/ and screens/, and find their files relative to their own folder.
# The interface font: a condensed face, so the lines of the round info windows
# fit inside them.
set(QV_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf)

add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BIN_DIR}/data ${QV_BIN_DIR}/screens
  # The benchmarks and the map viewer were once built here; they now lie in
  # bench/ of the build folder, and an older build's copies go.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QV_BIN_DIR}/bench_citymap ${QV_BIN_DIR}/bench_city_dense
          ${QV_BIN_DIR}/bench_startup ${QV_BIN_DIR}/bench_plugin_load
          ${QV_BIN_DIR}/bench_editor_open ${QV_BIN_DIR}/citymap_viewer
  # Plugins edited and saved in the program folder survive a rebuild: a file
  # is copied only when it is missing there or older than the repository's.
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/data -DDST=${QV_BIN_DIR}/data -DUPDATE=1
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyMissing.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BIN_DIR}/data/gfx/gui
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QV_FONT_SOURCE} ${QV_BIN_DIR}/data/gfx/gui/font.ttf
  # The player's own settings survive a rebuild: cfg files are copied only when missing.
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/cfg -DDST=${QV_BIN_DIR}/cfg
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyMissing.cmake
  COMMENT "Assembling the program folder"
  VERBATIM)

# The drawn half of the content pack (every image and the map) comes from the
# content generator; the stamp lives inside the folder it describes, so a
# deleted data folder is drawn again.
set(QV_CONTENT_STAMP ${QV_BIN_DIR}/data/.contentgen.stamp)
add_custom_command(OUTPUT ${QV_CONTENT_STAMP}
  COMMAND contentgen ${QV_BIN_DIR}/data
  DEPENDS contentgen
  COMMENT "Drawing the content pack"
  VERBATIM)
# The editor's icon strip lies beside the programs.
set(QV_EDITOR_ICONS ${QV_BIN_DIR}/icons.png)
add_custom_command(OUTPUT ${QV_EDITOR_ICONS}
  COMMAND contentgen --editor-icons ${QV_EDITOR_ICONS}
  DEPENDS contentgen
  COMMENT "Drawing the editor's icons"
  VERBATIM)
add_custom_target(content_pack DEPENDS ${QV_CONTENT_STAMP} ${QV_EDITOR_ICONS})
add_dependencies(program_folder content_pack)
