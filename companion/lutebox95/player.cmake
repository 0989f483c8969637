# The player's core: the loader, the playback, the commands and the display.  Its test reads
# the YM fixtures that make_fixtures.py writes and LHA archives that jlha makes at build time.
target_sources(lutebox_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ym.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp)

set(_lutebox_fixtures ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
add_custom_command(OUTPUT ${_lutebox_fixtures}/made
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/make_fixtures.sh ${_lutebox_fixtures}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testdata/make_fixtures.sh ${CMAKE_CURRENT_LIST_DIR}/testdata/make_fixtures.py
  COMMENT "Making the player's YM files and LHA archives" VERBATIM)
add_custom_target(lutebox_fixtures DEPENDS ${_lutebox_fixtures}/made)

tarnbox_add_test(lutebox_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_test.cpp
  LIBS companion_testhost lutebox_core companion_core)
add_dependencies(lutebox_player_test lutebox_fixtures)
target_compile_definitions(lutebox_player_test PRIVATE LUTEBOX_FIXTURES="${_lutebox_fixtures}")
