# Reads src/ and fails where a page is asked to run a script, or for its HTML, anywhere but the
# one road of such requests (src/platform/PageScript.cpp): a page answers even when it goes after
# its window's end, and only that road hands the answer over through the asker's Lifetime.
# A page's HTML is asked for with an argument (the answer's function); a text document's toHtml()
# takes none and is not a page's.
set(road "src/platform/PageScript.cpp")
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(errors "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel STREQUAL road)
    continue()
  endif()
  file(STRINGS "${f}" asks REGEX "runJavaScript[ \t]*\\(|toHtml[ \t]*\\([ \t]*[^) \t]")
  foreach(line ${asks})
    string(STRIP "${line}" line)
    string(APPEND errors "  ${rel}: ${line}\n")
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Page scripts beside ${road} (run them through platform::runPageScript, read a page through platform::readPageHtml):\n${errors}")
endif()
