# Builds the target TARGET of the build folder BINARY_DIR, which the test command has just built,
# and fails when the build wrote anything: a second `scripts/run` must start the program without
# compiling, generating or copying anything, and without running cmake again.
# What the build did is judged by what it wrote, not by what it printed: every file of the build
# folder that is newer than a stamp written just before the build is work done. The words differ
# from one way of running the test to another (make's "Entering directory" lines under
# `make test`, every command echoed by a verbose makefile, the automatic moc steps that Make runs
# and that find nothing to do), the files written do not. Not counted: the build tools' own
# records (Ninja's log and dependency records; Make's progress marks, and the dependencies the
# compiler wrote, which the first build after a compile gathers into its records) and the test
# run's own (the Testing folder, the stamp).
# GENERATOR is the folder's generator. Under one other than Ninja and Make, whose records are
# not known here, the test is skipped (the skip line below is the SKIP_REGULAR_EXPRESSION of the
# test).
if(NOT GENERATOR MATCHES "^Ninja" AND NOT GENERATOR STREQUAL "Unix Makefiles")
  message("nothing_to_build: skipped: the test knows the records a build keeps under Ninja and "
          "Make, not under \"${GENERATOR}\"")
  return()
endif()

set(stamp "${BINARY_DIR}/CMakeFiles/nothing_to_build.stamp")
# The files at least as new as `stamp` (a file written in the same tick of the file system's
# clock counts), but the records above.
function(files_not_older_than_stamp out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${BINARY_DIR}/*")
  set(newer "")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${BINARY_DIR}" "${f}")
    if(rel MATCHES "^(\\.ninja_log|\\.ninja_deps|CMakeFiles/Progress/.*|CMakeFiles/[^/]+\\.dir/compiler_depend\\.[a-z]+)$"
       OR rel MATCHES "^(Testing/.*|CMakeFiles/nothing_to_build\\.stamp)$")
      continue()
    endif()
    if("${f}" IS_NEWER_THAN "${stamp}")
      list(APPEND newer "${rel}")
    endif()
  endforeach()
  set(${out} "${newer}" PARENT_SCOPE)
endfunction()

file(TOUCH "${stamp}")
# A file the test command's build wrote in the stamp's own tick looks as new as the stamp: such
# files are known before the build and not held against it.
files_not_older_than_stamp(before)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build of ${TARGET} failed:\n${out}${err}")
endif()
files_not_older_than_stamp(written)
if(before)
  list(REMOVE_ITEM written ${before})
endif()
if(written)
  list(JOIN written "\n" written)
  message(FATAL_ERROR "a build with nothing changed wrote:\n${written}\n\nwhat it printed:\n${out}${err}")
endif()
