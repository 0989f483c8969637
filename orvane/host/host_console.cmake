# Console mode end to end (real ROMs): the console's text and keys, Ctrl+C and Ctrl+Break.
orvane_host_test(orvane_host_console_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_console_test.cpp)
