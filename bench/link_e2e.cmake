# The link against the simulator; run by scenario_link.sh.
if(TARGET korvato_comm)
  add_executable(link_e2e ${CMAKE_CURRENT_LIST_DIR}/link_e2e.cpp ${CMAKE_CURRENT_LIST_DIR}/wire_breakdown.cpp)
  target_link_libraries(link_e2e PRIVATE korvato_comm korvato_warnings)
endif()
