# Round trips served by korvato-sim, with libmodbus as the requester; run by
# scenario_sim_roundtrip.sh.
if(TARGET korvato-sim)
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(BENCH_MODBUS IMPORTED_TARGET libmodbus)
  if(BENCH_MODBUS_FOUND)
    add_executable(sim_roundtrip ${CMAKE_CURRENT_LIST_DIR}/sim_roundtrip.cpp)
    target_link_libraries(sim_roundtrip PRIVATE PkgConfig::BENCH_MODBUS Threads::Threads korvato_warnings)
  endif()
endif()
