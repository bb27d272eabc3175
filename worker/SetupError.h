#pragma once
// Error codes of an install: the value the front-end receives in "ERROR n". 0 means none.

enum SetupError : int
{
    SETUPERR_NONE = 0,
    SETUPERR_OPEN_DEINST_LOG = 1,      // deinst.log cannot be opened or a line of it written
    SETUPERR_OPEN_COMPRESSED = 2,      // the compressed archive cannot be opened or is too short
    SETUPERR_INFLATE = 3,              // inflating failed or did not give the announced archive
    SETUPERR_OPEN_ARCHIVE = 4,         // the inflated WAD archive cannot be read
    SETUPERR_COPY_STREAM = 5,          // copying a file's bytes failed
    SETUPERR_SCREENSAVER_PATH = 6,     // no short path for the screensaver
    SETUPERR_CREATE_FILE = 7,          // an archive file's target or deinst.ver failed
    SETUPERR_RUN_EXECUTABLE = 8,       // a program of the entry list did not start
    SETUPERR_UNINSTALL_KEY = 9,        // writing an uninstall registry key failed
    SETUPERR_CREATE_DIRECTORY = 10,    // a folder cannot be created
    SETUPERR_OPEN_SINGLE_SOURCE = 11,  // the source of a single file cannot be opened
    SETUPERR_OPEN_SINGLE_TARGET = 12,  // the target of a single file cannot be created
    SETUPERR_SYSTEM_INI = 13,          // writing system.ini failed
    SETUPERR_WIN_INI = 14,             // writing win.ini failed
    SETUPERR_UNINSTALLER_MISSING = 15, // the uninstaller resource is missing
    SETUPERR_UNINSTALLER_LOAD = 16,    // loading the uninstaller resource failed
    SETUPERR_UNINSTALLER_SIZE = 17,    // the uninstaller resource is empty
    SETUPERR_CREATE_UNINSTALLER = 18,  // uninstall.exe cannot be written
    SETUPERR_WINDOWS_DIRECTORY = 19,   // GetWindowsDirectoryA failed
    SETUPERR_READ_SETUPINFO = 20,      // the setup-info file was empty or unreadable
    SETUPERR_CREATE_SHORTCUT = 1631,   // a program link or .url file cannot be made
};
