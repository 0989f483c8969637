# The floppy drives and the uPD765 controller, and the disc images of the drive slots, with
# their tests: the controller alone under a small driving "CPU", the image layouts, and a
# 6128 with its real ROMs reading and writing discs that cpmtools made and checks.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fdc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_image.cpp)
tarnbox_add_test(orvane_fdc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fdc_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_disk_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_image_test.cpp
  LIBS orvane_testhost orvane_core)
