# Reads the include lines of src/ and fails when one runs up the layers or across to a peer.
# Layers, lowest first: platform, model, shell, the subsystems (which may not include one
# another), the report windows that build on them (compare, consolidation: they may include the
# subsystems below, not each other), the test hooks, app.
set(rank_platform 0)
set(rank_model 1)
set(rank_shell 2)
# The same list as DUNMAR_SUBSYSTEMS in CMakeLists.txt.
set(subsystems startup maingrid mainwindow charts coordination forecast reports)
foreach(s ${subsystems})
  set(rank_${s} 3)
endforeach()
# The same list as DUNMAR_REPORT_WINDOWS in CMakeLists.txt.
set(report_windows compare consolidation)
foreach(s ${report_windows})
  set(rank_${s} 4)
endforeach()
# The test hooks stand above every window they drive; only app includes them.
set(rank_testhooks 5)
set(rank_app 6)

file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(errors "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SOURCE_DIR}/src" "${f}")
  string(REGEX MATCH "^[^/]+" from "${rel}")
  if(NOT DEFINED rank_${from})
    string(APPEND errors "  ${rel}: folder '${from}' has no layer\n")
    continue()
  endif()
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE ".*\"([^\"/]+)/.*" "\\1" to "${line}")
    if(NOT DEFINED rank_${to})
      continue()
    endif()
    if(rank_${to} GREATER rank_${from}
       OR (rank_${to} EQUAL rank_${from} AND rank_${to} GREATER_EQUAL 3 AND NOT to STREQUAL from))
      string(STRIP "${line}" line)
      string(APPEND errors "  ${rel}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that run up the layers (platform <- model <- shell <- subsystems <- report windows <- test hooks <- app):\n${errors}")
endif()
