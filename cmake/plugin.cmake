# add_plugin(NAME SOURCES...): builds NAME.dll, a host plug-in whose one export
# is REALPluginMain, with the frame compiled in.
function(add_plugin name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  target_link_libraries(${name} PRIVATE frame)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,--exclude-all-symbols
    -Wl,--enable-stdcall-fixup)
  set_property(GLOBAL APPEND PROPERTY XKZ_PLUGINS ${name})
endfunction()

# add_host_test(NAME SOURCES...): a GoogleTest program that drives plug-ins
# through the reference host; run by CTest under Wine. PLUGIN_DIR names the
# folder of the built DLLs.
function(add_host_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE refhost gtest gmock gtest_main)
  target_compile_definitions(${name} PRIVATE PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
  target_compile_options(${name} PRIVATE ${SYSTEM_HEADERS_AFTER})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()
