# The protocol decoders: a UART decode of 16K samples, and the oscilloscope
# page refreshed with a decoder row shown; run by scenario_scope_decode.sh.
if(TARGET korvato_panels AND TARGET korvato_decode)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(decode_bench ${CMAKE_CURRENT_LIST_DIR}/decode_bench.cpp)
  target_link_libraries(decode_bench PRIVATE korvato_panels korvato_decode Qt6::Widgets korvato_warnings)
endif()
