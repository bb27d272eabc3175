# The packer end to end: tools/pack.py makes an archive that the real worker installs.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME worker_pack_roundtrip
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/worker/pack_roundtrip.py
                     ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    set_tests_properties(worker_pack_roundtrip PROPERTIES TIMEOUT 120)
endif()

kz_dll_overrides(worker_test_install worker_test_cleanup)

# The crash suite kills the worker after each of its texts and runs the uninstaller each time.
if(TEST worker_test_fault_crash)
    set_tests_properties(worker_test_fault_crash PROPERTIES TIMEOUT 900)
endif()
