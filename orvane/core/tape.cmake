# The cassette: the TZX/CDT check and player, the VOC and WAV sample reader, and their tests
# (generated tapes and recordings, the shared TZX files, a 6128 with its real ROMs loading).
target_sources(orvane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tape.cpp)
tarnbox_add_test(orvane_tape_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tape_test.cpp
  LIBS orvane_testhost orvane_core)
