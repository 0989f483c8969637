# The CP/M file system on DSK images and the disk-image backend of vennkit (fs_dsk_ops).
# The CP/M layer calls no platform and also builds natively; the backend needs the core.
target_sources(vennkit PRIVATE cpm_fs.cpp)
tarnbox_add_test(vennkit_dsk_test SOURCES dsk_image_test.cpp LIBS vennkit)
tarnbox_add_test(vennkit_cpm_test SOURCES cpm_fs_test.cpp LIBS vennkit)
if(NOT TARNBOX_NATIVE)
  target_sources(vennkit PRIVATE cpm_backend.cpp)
endif()
