# Wine builds its Windows time zone from the Unix TZ of each process; the suites that
# need a zone with daylight saving clear msvcrt's own TZ reading at start.
# APPEND, so that further ENVIRONMENT lines for the same tests add to this one.
set_property(TEST core_test_datetime core_test_fileutil APPEND PROPERTY ENVIRONMENT "TZ=Europe/Berlin")
# The fallback suite runs with gameux switched off so that its registry path is taken for real.
kz_dll_overrides(core_test_gameexplorer)
kz_dll_overrides(core_test_gameexplorer_fallback OFF gameux mshtml)
