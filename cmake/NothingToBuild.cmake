# Builds the target TARGET of the build folder BINARY_DIR, which the test command has just built,
# and fails when the build did any work: a second `scripts/run` must start the program without
# compiling, generating or copying anything. A step that runs on every build (a target with no
# output of its own, a code generator asked again each time) shows here as work done.
# GENERATOR is the folder's generator. What a build with nothing to do prints is the generator's
# own: Ninja says so in one line; Make runs every library's automatic moc step again, which finds
# nothing to do, so of a Make build the test asks only that nothing be compiled, linked, generated
# or copied. Under any other generator the test is skipped (the skip line below is the
# SKIP_REGULAR_EXPRESSION of the test).
if(NOT GENERATOR MATCHES "^Ninja" AND NOT GENERATOR STREQUAL "Unix Makefiles")
  message("nothing_to_build: skipped: the test knows what a build with nothing to do prints "
          "under Ninja and Make, not under \"${GENERATOR}\"")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build of ${TARGET} failed:\n${out}${err}")
endif()
if(GENERATOR MATCHES "^Ninja")
  # Ninja's own words for a build with nothing to do; the check of the globbed folders before it
  # reads them and changes nothing when no file came or went.
  string(REGEX REPLACE "\\[[0-9]+/[0-9]+\\] Re-checking globbed directories\\.\\.\\.\n?" "" rest "${out}")
  string(STRIP "${rest}" rest)
  if(NOT rest STREQUAL "ninja: no work to do.")
    message(FATAL_ERROR "a build with nothing changed did work:\n${out}${err}")
  endif()
  return()
endif()
# Make: every line it printed must be one that a build with nothing to do prints (a target
# found built, the automatic moc step of a library, the dependencies that the compiler wrote
# read); a line of any other kind is work ("Building CXX object", "Linking", a custom command's
# comment such as "Copying the pages and images…", cmake run again).
string(REPLACE "\n" ";" lines "${out}${err}")
set(work "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\\[ *[0-9]+%\\] " "" what "${line}")
  if(what STREQUAL ""
     OR what MATCHES "^Built target [^ ]+$"
     OR what MATCHES "^Automatic (MOC|UIC|RCC|MOC and UIC) for target [^ ]+$"
     OR what MATCHES "^Consolidate compiler generated dependencies of target [^ ]+$")
    continue()
  endif()
  string(APPEND work "${line}\n")
endforeach()
if(NOT work STREQUAL "")
  message(FATAL_ERROR "a build with nothing changed did work:\n${work}\nthe whole output:\n${out}${err}")
endif()
