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

# The link and a reference client in rounds, in one process; run by
# scenario_link.sh.
if(TARGET korvato-sim AND TARGET korvato_comm AND BENCH_MODBUS_FOUND)
  add_executable(link_rounds ${CMAKE_CURRENT_LIST_DIR}/link_rounds.cpp)
  target_link_libraries(link_rounds PRIVATE korvato_comm PkgConfig::BENCH_MODBUS korvato_warnings)
endif()
