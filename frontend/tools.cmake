# The Tools page and the batch tools of the main sheet (tools_page.cpp, tools_run.cpp) belong to
# the sheet's library; they add the console shell and the owner-drawn options list to it.
target_sources(tarnbox_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools_page.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tools_run.cpp)
target_link_libraries(tarnbox_app PUBLIC tarnbox_console tarnbox_owner_lists tb_amsdos)
