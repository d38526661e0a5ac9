# Wire efficiency of the transfer jobs against the simulator at 2 000 000 baud
# over its pty; uses the test harness of tests/transfer.
if(TARGET transfer_test_support AND TARGET korvato-sim)
  add_executable(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/transfer_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/wire_breakdown.cpp)
  target_link_libraries(bench_transfer PRIVATE transfer_test_support korvato_warnings)
endif()
