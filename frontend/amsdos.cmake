# The AMSDOS file header rule, shared by the extraction tool and the ROM loaders.
add_library(tb_amsdos STATIC amsdos.cpp)
target_include_directories(tb_amsdos PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
tarnbox_warnings(tb_amsdos)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tb_amsdos)
tarnbox_add_test(frontend_amsdos_test SOURCES amsdos_test.cpp LIBS tb_amsdos)
