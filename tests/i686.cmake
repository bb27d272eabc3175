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

# kz_leave_out(<test> <gtest case pattern>...): cases of one suite that the 32-bit run skips.
function(kz_leave_out test)
    if(TEST ${test})
        list(JOIN ARGN ":" cases)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${cases}")
    endif()
endfunction()

# Left out for a limit of the emulator that tools/emu32-probe shows without any project code:
# a 32-bit process with several threads that keep calling the wineserver breaks under qemu 7.2
# (emu32probe threads 4 5000: the threads make no progress, or the process dies with an illegal
# instruction, "qemu: uncaught target signal 11" or "wine client error"; one thread, and the
# x86_64 build with four, run fine), and so does one that starts a process while such threads
# run (emu32probe spawn 4 6 fails, spawn 0 6 passes). This hits at random any suite whose
# process runs threads (the worker's sender thread, log capture, gtest's thread watchers); the
# cases below are the ones that failed every time.
# - Start-menu links: saving one makes Wine start its menu helper while the worker's sender
#   thread runs; every full install crashed there. KZ_LEAVE_OUT_LINKS makes the sample product
#   keep its groups and drop the links (tests/worker/ProductFixture.h).
set(KZ_I686_ENV "KZ_LEAVE_OUT_LINKS=1")
kz_leave_out(worker_test_install InstallTest.FullProductReachesEveryPartOfTheSystem)
kz_leave_out(worker_test_install_shipped InstallTest.FullProductReachesEveryPartOfTheSystem)
kz_leave_out(core_test_shelllink ShortcutTest.*)
# - A test process with gtest's watcher threads that starts eleven copies of a program in a
#   row: it hung, or gtest's trace stack broke ("pop_back ... Assertion '!this->empty()'").
kz_leave_out(core_test_moduleutil MakeModulePath.BuildFoldersAreLeftOut)

# Seen failing only here and not yet shown by a probe (so not a proven limit; see the README):
# - the folder dialog driven from a helper thread hangs;
# - Image::Create refusing sizes above the cap crashed the test process (qemu signal 11) or hung;
# - starting ln (a Unix program) to make a symbolic link broke the test's Wine client pipe
#   ("wine client error"), the symptom of the spawn limit above.
kz_leave_out(core_test_windowutil FolderDialog.*)
kz_leave_out(graphic_test_image ImageCreate.RefusesOtherDepthsAndSizesAboveTheCap)
kz_leave_out(uninstall_test_removal RemovalPass.KeepsOutOfJunctions)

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
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${KZ_I686_ENV})
    if(NOT test STREQUAL "worker_pack_roundtrip")
        set_property(TEST ${test} PROPERTY PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test")
        set_property(TEST ${test} PROPERTY FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    endif()
endforeach()
