# cmake -DMODULE=name -DUSED="a;b" -DALLOWED="c;d" -P check-module-dependencies.cmake
# Fails when a module uses, directly or through another, a module that is not below it.
cmake_minimum_required(VERSION 3.25)
set(refused "")
foreach(module IN LISTS USED)
  if(NOT module IN_LIST ALLOWED)
    list(APPEND refused ${module})
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${MODULE} uses ${refused}, which it must not (it may use: ${ALLOWED})")
endif()
message(STATUS "${MODULE} uses only modules below it: ${USED}")
