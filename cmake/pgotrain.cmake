# The training runs of a profile-feedback build: the instrumented quarn goes over every fixture
# folder with the full check and with the defaults, the two runs users make most; what the runs
# report does not matter, only the paths they take. The counts of an earlier training are removed
# first, since the counts of a new run are added to any found.
#   cmake -DQUARN=... -DHOME=... -DFIXTURES=... -DPROFILES=... -DSTAMP=... -P pgotrain.cmake
file(GLOB old "${PROFILES}/*.gcda")
if(old)
  file(REMOVE ${old})
endif()
set(ENV{DAVAZARED} "${HOME}")
set(ENV{NODEFQXRCFG} 1)
set(ENV{LC_ALL} C)
file(GLOB folders LIST_DIRECTORIES true "${FIXTURES}/*")
foreach(switches "-g;-u;-w;-f" "")
  foreach(dir ${folders})
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    file(GLOB sources RELATIVE "${dir}" "${dir}/*.f" "${dir}/*.f90")
    if(NOT sources)
      continue()
    endif()
    execute_process(COMMAND "${QUARN}" ${switches} ${sources}
      WORKING_DIRECTORY "${dir}" INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
