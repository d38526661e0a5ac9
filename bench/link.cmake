add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/link_bench.cpp)
target_link_libraries(bench_link PRIVATE korvato_link benchmark::benchmark benchmark::benchmark_main)
