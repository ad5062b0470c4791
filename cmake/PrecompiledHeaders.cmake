# Precompiled headers shared by all targets.
#
# Parsing the Qt, standard and GoogleTest headers is a large part of every
# batch's compile time. Three headers in cmake/pch (core, widgets, tests) are
# precompiled once each by a target of their own, and every other target
# reuses the one that matches what it links. A precompiled header is large
# (loading it costs a second or two), so the nearly empty files AUTOMOC
# writes for each target go without.
#
# GCC takes a precompiled header only where the options match and every
# macro defined when it was made is defined alike where it is used: made with
# QT_WIDGETS_LIB, it is refused by a file compiled without it. So each header
# is made with exactly the definitions every target it serves has (what Qt6::Core,
# Qt6::Widgets and GTest::gtest bring), and a refused header is an error
# (-Werror=invalid-pch) instead of a silent slow-down.

option(QUENDO_PCH "Precompile the Qt, standard and GoogleTest headers once for all targets" ON)

# True in out when target reaches lib through what it links, directly or
# through the usage requirements of what it links (the way compile
# definitions travel).
function(_quendo_reaches target lib out)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue dep)
    if(dep MATCHES "^\\$<LINK_ONLY:" OR dep IN_LIST seen OR NOT TARGET ${dep})
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(real ${dep} ALIASED_TARGET)
    if(real)
      set(dep ${real})
    endif()
    if(dep STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    get_target_property(next ${dep} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_quendo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _quendo_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_quendo_pch_target name header)
  add_library(quendo_pch_${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
  target_link_libraries(quendo_pch_${name} PRIVATE ${ARGN})
  target_precompile_headers(quendo_pch_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
  set_target_properties(quendo_pch_${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# Call once, after every target is defined.
function(quendo_precompile_headers)
  if(NOT QUENDO_PCH)
    return()
  endif()
  _quendo_targets_below(${CMAKE_SOURCE_DIR} targets)

  set(gtest "")
  if(TARGET GTest::gtest)
    get_target_property(gtest GTest::gtest ALIASED_TARGET)
    if(NOT gtest)
      set(gtest GTest::gtest)
    endif()
  endif()
  _quendo_pch_target(core core.h Qt6::Core)
  _quendo_pch_target(widgets widgets.h Qt6::Widgets)
  if(TARGET GTest::gtest)
    _quendo_pch_target(tests tests.h Qt6::Widgets GTest::gtest)
  endif()

  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target MATCHES "^quendo_pch_")
      continue()
    endif()
    _quendo_reaches(${target} Qt6::Core has_core)
    if(NOT has_core)
      continue()
    endif()
    _quendo_reaches(${target} Qt6::Widgets has_widgets)
    set(has_gtest FALSE)
    if(gtest)
      _quendo_reaches(${target} ${gtest} has_gtest)
    endif()
    if(has_widgets AND has_gtest)
      set(kind tests)
    elseif(has_widgets)
      set(kind widgets)
    else()
      set(kind core)
    endif()
    target_precompile_headers(${target} REUSE_FROM quendo_pch_${kind})
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(bindir ${target} BINARY_DIR)
      set_source_files_properties(${bindir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
