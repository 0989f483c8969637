# vennkit's zip archive file system on minizip.  Its tests read archives that Info-ZIP zip
# makes at build time and leave an archive and a copied tree behind, which
# zip_written_check.sh then checks with unzip -t, zipinfo -v and diff.  The benchmark
# (labels bench and long, not in the default run) compares extraction with unzip's.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_zip.cpp)
target_link_libraries(vennkit PUBLIC tb_minizip tb_zlib)
set(VENNKIT_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/testdata/zip_tests.cmake)
