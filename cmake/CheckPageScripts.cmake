# Reads every file under src/ and fails where a web page is asked for anything it answers later
# (a script's result, its HTML or text, a search in it, its PDF) anywhere but the one road of such
# requests (src/platform/PageScript.cpp): a page answers even when it goes after its window's
# end, and only that road hands the answer over through the asker's Lifetime.
# Each file is read whole, whatever its ending, so that a call written over several lines, or in
# a header of any kind, is found too. Any mention of runJavaScript, findText or printToPdf is one
# (a pointer to the member as well): a page's search answers its result later, and a combo box's
# search for a text is a page's search to this check. A page's HTML or text is asked for with an
# argument (the answer's function), or through a pointer to the member; a text document's or a
# text field's toHtml() and toPlainText() take none and are not a page's, and toHtmlEscaped is no
# request.
cmake_minimum_required(VERSION 3.25)
set(road "src/platform/PageScript.cpp")
set(space "[ \t\r\n]*")
set(word "[^a-zA-Z_0-9]")
# each request with the rest of its line
set(always "(runJavaScript|findText${space}\\(|printToPdf|::findText${word})")
set(withArgument "(toHtml|toPlainText)${space}\\(${space}[^) \t\r\n]|::(toHtml|toPlainText)${word}")
set(asks "(${always}|${withArgument})[^\n]*")
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/src/*")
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
  message(FATAL_ERROR "Page requests beside ${road} (ask a page through platform::runPageScript, "
                      "readPageHtml and the road's other functions):\n${errors}")
endif()
