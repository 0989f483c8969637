# Locomotive BASIC keyword table and lister (a frontend service library).
add_library(tarnbox_basic STATIC basic_lister.cpp)
target_include_directories(tarnbox_basic PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
tarnbox_warnings(tarnbox_basic)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_basic)
tarnbox_add_test(frontend_basic_test SOURCES basic_lister_test.cpp LIBS tarnbox_basic)
