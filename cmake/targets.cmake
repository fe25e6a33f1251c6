# What every target of the project's own takes: the warnings (errors with TAVIK_WERROR, which CI
# turns on, in the builds without sanitizers), and for a library an include root of its own.
# Headers are included by their path from the repository's root ("machine/backend.h"); each
# library's root in the build folder holds only its own folders under those names (links to
# them), so that a target reaches the headers of what it links and of nothing else.
add_library(tavik_warnings INTERFACE)
target_compile_options(tavik_warnings INTERFACE -Wall -Wextra)
# Not under the sanitizers: their checks make GCC 12's flow warnings see paths that are not there
# (-Wrestrict on a string assigned a literal, a free() of what its own operator new allocated).
if(TAVIK_WERROR AND NOT TAVIK_SANITIZE AND NOT TAVIK_TSAN)
  target_compile_options(tavik_warnings INTERFACE -Werror)
endif()

# tavik_target(TARGET [PATH...]): PATHs are the folders (or single headers) of the sources that
# TARGET's users include.
function(tavik_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL INTERFACE_LIBRARY)
    target_link_libraries(${target} PRIVATE tavik_warnings)
  endif()
  if(NOT ARGN)
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${path})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
