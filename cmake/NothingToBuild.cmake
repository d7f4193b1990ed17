# Builds the target TARGET of the build folder BINARY_DIR, which the test command has just built,
# and fails when the build did any work: a second `scripts/run` must start the program without
# compiling, generating or copying anything. A step that runs on every build (a target with no
# output of its own, a code generator asked again each time) shows here as work done.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build of ${TARGET} failed:\n${out}${err}")
endif()
# Ninja's own words for a build with nothing to do; the check of the globbed folders before it
# reads them and changes nothing when no file came or went.
string(REGEX REPLACE "\\[[0-9]+/[0-9]+\\] Re-checking globbed directories\\.\\.\\.\n?" "" rest "${out}")
string(STRIP "${rest}" rest)
if(NOT rest STREQUAL "ninja: no work to do.")
  message(FATAL_ERROR "a build with nothing changed did work (or is not a Ninja build):\n${out}${err}")
endif()
