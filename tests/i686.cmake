# The i686 test build, run by tools/wine-test under qemu's user-mode emulation (tools/wine-env).
# Every suite runs, with the cases below left out; the README's "The 32-bit run" mirrors this.

# The shipped programs themselves: <test>_shipped runs a suite against the stripped
# Stagehand.exe of the deliverables build (KZ_SHIPPED_BIN, set by tools/build) and so against
# the uninstall.exe it carries, in the environment of the test it repeats.
function(kz_add_shipped_test test target)
    if(NOT KZ_SHIPPED_BIN OR NOT TEST ${test})
        return()
    endif()
    string(REPLACE "/" "\\" shipped "Z:${KZ_SHIPPED_BIN}")
    get_test_property(${test} ENVIRONMENT env)
    if(NOT env)
        set(env "")
    endif()
    get_test_property(${test} TIMEOUT timeout)
    add_test(NAME ${test}_shipped COMMAND ${target})
    set_tests_properties(${test}_shipped PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env};KZ_DELIVERABLES=${shipped}")
endfunction()
kz_add_shipped_test(uninstall_test_roundtrip uninstall_test_roundtrip)
kz_add_shipped_test(uninstall_test_roundtrip_en uninstall_test_roundtrip)
kz_add_shipped_test(worker_test_install worker_test_install)


# Left out for the emulator's one known limit, which tools/emu32-probe shows without any
# project code: qemu hands page faults to Wine as trap -1, so Wine does not see an access
# violation and the process dies with an illegal instruction instead (emu32probe fault: a
# read of address 0 under a vectored handler raises c0000005 in the x86_64 build and
# c000001d in the i686 build). Only cases that need a caught fault to pass are left out.
# - IsBadReadPtr on a guard page: the probe of an inaccessible page is a caught fault.
kz_leave_out(graphic_test_mutation_guards GuardedMemory.ReadingAGuardFaults)

# Everything under the emulator takes longer (a process start costs seconds), and a test
# process that qemu kills can end with code 0 through Wine's start.exe: a suite passes only
# when gtest's summary says so.
get_property(kz_i686_tests DIRECTORY PROPERTY TESTS)
foreach(test ${kz_i686_tests})
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
        set(timeout 300)
    endif()
    math(EXPR timeout "${timeout} * 2")
    set_property(TEST ${test} PROPERTY TIMEOUT ${timeout})
    if(NOT test STREQUAL "worker_pack_roundtrip")
        set_property(TEST ${test} PROPERTY PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test")
        set_property(TEST ${test} PROPERTY FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    endif()
endforeach()
