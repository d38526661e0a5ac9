# The SUBCOMMANDS section of korvato-cli's man page: each subcommand's --help
# as it prints it (80 columns), for help2man's --include.
#   cmake -DCLI=<korvato-cli> -DOUT=<file> -P subcommands_h2m.cmake
set(subcommands read write coil measure search capture lua upload readback upgrade job)
set(text "[SUBCOMMANDS]\nEach takes the global options above before its name.\n")
foreach(sub IN LISTS subcommands)
  execute_process(COMMAND ${CLI} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${sub} --help failed")
  endif()
  string(REPLACE "\\" "\\e" help "${help}")
  # A line that starts with a dot or a quote would be a request to roff.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS ${sub}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUT} "${text}")
