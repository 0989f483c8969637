# vennkit's FTP file system over WinINet (fs_ftp_ops).  WinINet is loaded by name at the first
# FTP open, so nothing links against it.  The tests run against test-only pyftpdlib servers on
# 127.0.0.1 started by testdata/ftp_test.sh; a second entry runs with wininet disabled.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_ftp.cpp)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/native.cmake
   AND (NOT TARNBOX_COMPONENTS OR "native" IN_LIST TARNBOX_COMPONENTS))
  add_executable(vennkit_ftp_test ${CMAKE_CURRENT_LIST_DIR}/ftp_test.cpp)
  tarnbox_test_program(vennkit_ftp_test)
  tarnbox_warnings(vennkit_ftp_test)
  target_link_libraries(vennkit_ftp_test PRIVATE vennkit tarnbox_test_main)
  add_test(NAME vennkit_ftp_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/ftp_test.sh run
           $<TARGET_FILE:vennkit_ftp_test> ${PROJECT_SOURCE_DIR})
  add_test(NAME vennkit_ftp_disabled_test
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/ftp_test.sh disabled
           $<TARGET_FILE:vennkit_ftp_test> ${PROJECT_SOURCE_DIR})
  set_tests_properties(vennkit_ftp_test vennkit_ftp_disabled_test PROPERTIES
    LABELS quick TIMEOUT 300 SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
endif()
