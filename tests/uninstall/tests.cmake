# Uninstaller suites. Wine 8 here takes the user's language from LC_ALL (LANG alone was not
# enough on this machine), so the text tests run once
# per language; KZ_EXPECT_LANG tells them which texts to expect.
set(KZ_UNINSTALL_LANG_TESTS uninstall_test_texts uninstall_test_error_box uninstall_test_wizard
    uninstall_test_roundtrip)
foreach(test ${KZ_UNINSTALL_LANG_TESTS})
    if(TARGET ${test})
        add_dependencies(${test} uninstall)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;KZ_EXPECT_LANG=de")
        add_test(NAME ${test}_en COMMAND ${test})
        set_tests_properties(${test}_en PROPERTIES TIMEOUT 180 ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;KZ_EXPECT_LANG=en")
    endif()
endforeach()
# German as used in Austria is German too (primary language 7).
if(TARGET uninstall_test_texts)
    add_test(NAME uninstall_test_texts_de_at COMMAND uninstall_test_texts)
    set_tests_properties(uninstall_test_texts_de_at PROPERTIES TIMEOUT 180
        ENVIRONMENT "LANG=de_AT.UTF-8;LC_ALL=de_AT.UTF-8;KZ_EXPECT_LANG=de")
endif()
if(TARGET uninstall_test_wnd_framework)
    add_dependencies(uninstall_test_wnd_framework uninstall)
endif()

# The round trip installs with the real worker; gameux needs mshtml for the game definition.
if(TARGET uninstall_test_roundtrip)
    add_dependencies(uninstall_test_roundtrip Stagehand frontend testgame)
    target_link_libraries(uninstall_test_roundtrip PRIVATE ${KZ_ZLIB})
    kz_dll_overrides(uninstall_test_roundtrip uninstall_test_roundtrip_en)
endif()

# Wine 8 cannot make a junction: FSCTL_SET_REPARSE_POINT on a folder fails with 50,
# ERROR_NOT_SUPPORTED (the case asserts it and names the error). The case that follows links
# on the folder path checks the same rule on a reparse point Wine can show: a link made on
# the Unix side.
kz_leave_out(uninstall_test_removal RemovalPass.KeepsOutOfJunctions)
