# vqr_add_resource_module(<target> <source.rc> [OUTPUT_NAME <file name>] [FILE_DIRS <dir>...]
#                         [DEPENDS <target>...])
#
# Builds a resource module: vqrrc compiles the source into C that holds the resource blob, and that
# C becomes a loadable module in build/lib (lib<target>.so, or exactly <file name> when given).
# The module is rebuilt when the source, a file it includes or any picture, sound or data file it
# names changes (vqrrc writes a dependency file), or when vqrrc itself changes.
# VQR_PRODUCT_VERSION is defined for the source as a string, for its VERSIONINFO.
# FILE_DIRS are searched for files not found next to the source (pictures made at build time by
# the DEPENDS targets).
function(vqr_add_resource_module target source)
  cmake_parse_arguments(R "" "OUTPUT_NAME" "FILE_DIRS;DEPENDS" ${ARGN})
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vqr_add_resource_module: unexpected arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE rc)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.c)
  set(file_dirs)
  foreach(dir IN LISTS R_FILE_DIRS)
    list(APPEND file_dirs -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${generated}
    COMMAND vqrrc "-DVQR_PRODUCT_VERSION=\"${VQR_PRODUCT_VERSION}\"" ${file_dirs} -o ${generated} --depfile ${generated}.d ${rc}
    DEPENDS vqrrc ${rc}
    DEPFILE ${generated}.d
    COMMENT "Compiling resources ${source}"
    VERBATIM)
  vqr_add_module(${target} MODULE ${generated})
  if(R_DEPENDS)
    add_dependencies(${target} ${R_DEPENDS})
  endif()
  if(R_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${R_OUTPUT_NAME})
  endif()
endfunction()
