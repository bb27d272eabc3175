#pragma once
// Runs the test front-end (frontend.exe beside the test) against the worker under test
// (DeliverablesDir()) and reads back what it recorded: every text the worker sent, the hidden
// window it found and the exit code.

#include <string>
#include <vector>

struct FrontEndRun
{
    std::string setupInfo;                // path handed to the worker
    std::string args;                     // command-line tail, %HWND% replaced; empty: "%HWND% setupInfo"
    std::vector<std::string> scriptLines; // sent as 1717 lines while WORKER is handled
    unsigned timeoutMs = 60000;           // the front-end ends the worker after this
    unsigned answerMs = 0;                // every text is handled this much later
    std::string watchKey;                 // HKLM key looked at as each text comes; empty: none
};

struct FrontEndResult
{
    bool ran = false;               // the front-end ran and wrote its record
    std::vector<std::string> texts; // every 1718 text in order
    std::vector<bool> watchSeen;    // per text: whether watchKey existed when it came
    std::string hiddenWindow;       // 8 hex digits of the window found by its class, or "none"
    std::string exit;               // the worker's exit code as decimal text, or "timeout"
    std::string output;             // everything the front-end printed (progress bar, notes)
};

FrontEndResult RunFrontEnd(const FrontEndRun& run);

// The texts' own bytes back from the record's escaped form.
std::string UnescapeRecord(const std::string& text);
