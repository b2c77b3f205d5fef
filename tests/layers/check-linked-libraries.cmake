# cmake -DMODULE=name -DLINKED="a;b" -DREFUSED="c;d" -P check-linked-libraries.cmake
# Fails when a module links, directly or through another, one of the refused libraries.
cmake_minimum_required(VERSION 3.25)
set(found "")
foreach(library IN LISTS REFUSED)
  if(library IN_LIST LINKED)
    list(APPEND found ${library})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${MODULE} links ${found}, which it must not (it links: ${LINKED})")
endif()
message(STATUS "${MODULE} links none of ${REFUSED}")
