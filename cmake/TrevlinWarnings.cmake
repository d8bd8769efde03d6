# Every target of ours compiles warning-clean; third-party headers come in as system includes.
function(trevlin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TREVLIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # g++ 12 at -O3 reports -Wrestrict inside libstdc++'s own string code for correct callers
    # (GCC bug 105651); it stays a warning there rather than stopping the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

# Sources of a module are the .cpp files under its src/ folder, so that adding a concept means
# adding its header and source, nothing more.
function(trevlin_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(SORT found)
  if(NOT found)
    # A module that has no sources yet still builds as an empty library.
    set(found "${CMAKE_BINARY_DIR}/empty_module.cpp")
    file(WRITE "${found}" "")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Like trevlin_sources, but leaves out the folders (relative to `dir`) that are libraries of their
# own, such as the X11 backend and the Qt user interface inside app/.
function(trevlin_sources_excluding out dir)
  trevlin_sources(found ${dir})
  foreach(sub ${ARGN})
    list(FILTER found EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
