# The oscilloscope page drawing captures; run by scenario_scope.sh.
if(TARGET korvato_panels)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(scope_bench ${CMAKE_CURRENT_LIST_DIR}/scope_bench.cpp)
  target_link_libraries(scope_bench PRIVATE korvato_panels Qt6::Widgets korvato_warnings)
endif()
