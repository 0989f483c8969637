# The CRTC with the monitor model, and the renderer (draw functions, colours, offsets, text).
target_sources(solvind_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crtc.cpp ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
if(TARGET solvind_core_plain)
  target_sources(solvind_core_plain PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crtc.cpp ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
endif()
tarnbox_add_test(solvind_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_boot_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
# The picture under random CRTC and gate array programming, and the interrupt rate.
tarnbox_add_test(solvind_picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_picture_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
