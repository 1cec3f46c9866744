# The .def files of "Sprof32.dll" and of the tests' stand-in engines, written
# from the list of entries in sprof.h (SP_ENTRIES, one row a line), so that
# the exports cannot differ from the prototypes and the binding's table.
# Each entry is __stdcall: its decorated name carries the bytes of its
# arguments, four a parameter on this 32-bit target (the linker refuses a
# name that does not match a definition).
#
# halvo_sprof_def(OUT file [OMIT name...] [EXTRA name...]): the EXTRA names
# as they are, then every entry but the OMIT ones, exported undecorated.
set(HALVO_SPROF_ENTRIES_HEADER ${CMAKE_CURRENT_LIST_DIR}/sprof.h)

function(halvo_sprof_def)
  cmake_parse_arguments(D "" "OUT" "OMIT;EXTRA" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HALVO_SPROF_ENTRIES_HEADER})
  file(STRINGS ${HALVO_SPROF_ENTRIES_HEADER} candidates REGEX "^ +X\\(")
  # The macro's line ends would escape the list's separators.
  string(REPLACE "\\" "" candidates "${candidates}")
  set(exports "")
  foreach(name IN LISTS D_EXTRA)
    string(APPEND exports "  ${name}\n")
  endforeach()
  set(count 0)
  foreach(row IN LISTS candidates)
    if(NOT row MATCHES "^ +X\\((Sp[A-Za-z]+), [01], \\(([^()]+)\\)\\) *$")
      message(FATAL_ERROR "sprof.h: an entry row that sprofdef.cmake cannot read: ${row}")
    endif()
    set(name ${CMAKE_MATCH_1})
    string(REGEX REPLACE "[^,]" "" commas "${CMAKE_MATCH_2}")
    string(LENGTH "${commas}" params)
    math(EXPR bytes "4 * (${params} + 1)")
    math(EXPR count "${count} + 1")
    if(NOT name IN_LIST D_OMIT)
      string(APPEND exports "  ${name} = ${name}@${bytes}\n")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "sprof.h: no entry rows found")
  endif()
  # Written only when it changes, so that a new configure relinks nothing.
  set(content "LIBRARY Sprof32.dll\nEXPORTS\n${exports}")
  set(old "")
  if(EXISTS ${D_OUT})
    file(READ ${D_OUT} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${D_OUT} "${content}")
  endif()
endfunction()
