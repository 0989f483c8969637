# The settings store (profile_store): ini files through a stream_table, and registry keys.
add_library(tarnbox_settings STATIC profile_store.cpp)
target_include_directories(tarnbox_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_settings PUBLIC vennkit advapi32)
tarnbox_warnings(tarnbox_settings)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_settings)
tarnbox_add_test(frontend_settings_test SOURCES profile_store_test.cpp LIBS tarnbox_settings)
