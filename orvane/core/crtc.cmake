# The CRTC (types 0 to 4) with the monitor model.
target_sources(orvane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crtc.cpp)
tarnbox_add_test(orvane_crtc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/crtc_test.cpp
  LIBS orvane_testhost orvane_core)
