# Reads src/ and fails where a page is asked to run a script, or for its HTML, anywhere but the
# one road of such requests (src/platform/PageScript.cpp): a page answers even when it goes after
# its window's end, and only that road hands the answer over through the asker's Lifetime.
# Each file is read whole, so that a call written over several lines is found too; any mention
# of runJavaScript is one (a pointer to the member as well). A page's HTML is asked for with an
# argument (the answer's function), or through a pointer to the member; a text document's
# toHtml() takes none and is not a page's, and toHtmlEscaped is no request.
cmake_minimum_required(VERSION 3.25)
set(road "src/platform/PageScript.cpp")
set(space "[ \t\r\n]*")
# each request with the rest of its line
set(asks "(runJavaScript|toHtml${space}\\(${space}[^) \t\r\n]|::toHtml[^a-zA-Z_0-9])[^\n]*")
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(errors "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel STREQUAL road)
    continue()
  endif()
  file(READ "${f}" text)
  # read as a list, the text keeps no separator of one, nor brackets, which would keep one
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REGEX MATCHALL "${asks}" found "${text}")
  foreach(ask ${found})
    string(REGEX REPLACE "[\r\n]+[ \t]*" " " ask "${ask}")
    string(APPEND errors "  ${rel}: ${ask}\n")
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Page scripts beside ${road} (run them through platform::runPageScript, read a page through platform::readPageHtml):\n${errors}")
endif()
