# Reads every file under src/ and fails where the web engine is asked for anything it answers
# later through a function handed to it, anywhere but the one road of such requests
# (src/platform/PageScript.cpp): the engine answers even when it goes after its asker's end (a
# page after its window's, the profile after both), and only that road hands the answer over
# through the asker's Lifetime.
# The list of such calls is read from the web engine's own headers (WEB_ENGINE_HEADERS, the
# folders of its modules): every function that takes a callback, a page's script, HTML, text,
# search and PDF as well as the profile's icon requests, its notification presenter and the cookie
# store's filter, whatever a later version adds. (A class's constructor that takes one is the
# engine's to call: the engine makes such requests and hands them over.) The check reads names as
# they are written: a name made by a macro's pasting is not found.
# Each file is read whole, whatever its ending, so that a call written over several lines, or in
# a header of any kind, is found too. Any mention of such a name is one (a pointer to the member,
# a macro that stands for it), but of three that other classes share: findText, a combo box's
# search for a text as well (a page's search to this check), is one where it is called or named
# as a member, not as a field; a page's HTML or text is asked for with an argument (the answer's
# function), or through a pointer to the member: a text document's or a text field's toHtml() and
# toPlainText() take none and are not a page's, and toHtmlEscaped is no request.
cmake_minimum_required(VERSION 3.25)
set(road "src/platform/PageScript.cpp")
set(space "[ \t\r\n]*")
set(word "[^a-zA-Z_0-9]")
set(shared findText toHtml toPlainText)
# A file's text as one string: read as a list, it keeps no separator of one (each becomes
# separator, a header's a brace, which ends a declaration as well), nor brackets, which would keep
# one.
function(read_whole path separator out)
  file(READ "${path}" text)
  string(REPLACE ";" "${separator}" text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  set(${out} " ${text} " PARENT_SCOPE)
endfunction()

# every function of the web engine that takes a callback
set(names "")
foreach(dir ${WEB_ENGINE_HEADERS})
  file(GLOB headers "${dir}/*.h")
  foreach(header ${headers})
    read_whole("${header}" "}" text)
    string(REGEX MATCHALL "[a-zA-Z_0-9]+${space}\\(([^;{}]|[{][}])*std::function" declarations "${text}")
    foreach(declaration ${declarations})
      string(REGEX MATCH "^[a-zA-Z_0-9]+" name "${declaration}")
      if(NOT name MATCHES "^Q[A-Z]")
        list(APPEND names ${name})
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
foreach(known runJavaScript printToPdf ${shared})
  if(NOT known IN_LIST names)
    message(FATAL_ERROR "The web engine's headers (${WEB_ENGINE_HEADERS}) declare no ${known} that "
                        "takes a callback: the check cannot list the engine's calls.")
  endif()
endforeach()
list(REMOVE_ITEM names ${shared})
list(JOIN names "|" own)
message(STATUS "The web engine's calls that answer later: ${names};${shared}")

# each request with the rest of its line
set(mentioned "${word}(${own})${word}")
set(called "findText${space}\\(|::findText${word}")
set(withArgument "(toHtml|toPlainText)${space}\\(${space}[^) \t\r\n]|::(toHtml|toPlainText)${word}")
set(asks "(${mentioned}|${called}|${withArgument})[^\n]*")
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/src/*")
set(errors "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel STREQUAL road)
    continue()
  endif()
  read_whole("${f}" " " text)
  string(REGEX MATCHALL "${asks}" found "${text}")
  foreach(ask ${found})
    # without the character before a name (but the two colons of a member)
    if(NOT ask MATCHES "^(::|[a-zA-Z_])")
      string(SUBSTRING "${ask}" 1 -1 ask)
    endif()
    string(REGEX REPLACE "[\r\n]+[ \t]*" " " ask "${ask}")
    string(APPEND errors "  ${rel}: ${ask}\n")
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Web engine requests that answer later beside ${road} (ask through "
                      "platform::runPageScript, readPageHtml and the road's other functions):\n${errors}")
endif()
