# Helpers every folder uses to declare its targets.

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in name order.
function(vqr_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The version note: every shared module and program carries "ProductVersion" in the ELF note
# section ".note.vqr.version", readable from the file without loading it.
set(VQR_PRODUCT_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/cmake/version_note.c.in ${CMAKE_BINARY_DIR}/generated/version_note.c @ONLY)
add_library(vqr_version_note OBJECT ${CMAKE_BINARY_DIR}/generated/version_note.c)

# vqr_add_module(name SHARED|MODULE sources...): a shared library or loadable module with the version note.
function(vqr_add_module name kind)
  add_library(${name} ${kind} ${ARGN} $<TARGET_OBJECTS:vqr_version_note>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# vqr_add_program(name sources...): a program with the version note.
function(vqr_add_program name)
  add_executable(${name} ${ARGN} $<TARGET_OBJECTS:vqr_version_note>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# vqr_add_static(name sources...): a static library of position-independent code.
function(vqr_add_static name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
