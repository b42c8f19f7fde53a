# The typefaces ship with the built content (content/fonts): the application never reads a system
# font folder. Every preset lays them out, since text in the engine's own tests needs them too.
set(ULO_BUILT_CONTENT_DIR "${CMAKE_BINARY_DIR}/content")
set(ULO_FONTS_SOURCE "${PROJECT_SOURCE_DIR}/assets/fonts/fonts.json")
add_custom_command(
  OUTPUT "${ULO_BUILT_CONTENT_DIR}/fonts/fonts.json"
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${ULO_FONTS_SOURCE} -DOUT=${ULO_BUILT_CONTENT_DIR}/fonts
          -P "${PROJECT_SOURCE_DIR}/cmake/copy_fonts.cmake"
  DEPENDS "${ULO_FONTS_SOURCE}" "${PROJECT_SOURCE_DIR}/cmake/copy_fonts.cmake"
  COMMENT "Copying the typefaces into the built content"
  VERBATIM)
add_custom_target(ulo_fonts ALL DEPENDS "${ULO_BUILT_CONTENT_DIR}/fonts/fonts.json")
