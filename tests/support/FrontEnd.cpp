/*
 * Builds the frontend.exe command line from a FrontEndRun and starts it suspended, with standard
 * output and error going to a scratch file. It is put in a kill-on-close job, resumed and waited
 * for. Then the printed output is read whole and the record file is parsed line by line into
 * FrontEndResult, each value passed through UnescapeRecord.
 */
#include "tests/support/FrontEnd.h"

#include "tests/support/TestPaths.h"

#include <windows.h>

#include <sstream>

namespace {

// One argument as the C runtime splits it again: backslashes double only before a quote.
std::string QuoteArg(const std::string& arg)
{
    // Each run of backslashes is counted and written only once the next character is known: before
    // a quote it doubles and gains one more, elsewhere it stays as is, so a\"b becomes "a\\\"b".
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// Ends the front-end and the worker it started together, also when the test gives up early.
class KillOnCloseJob
{
public:
    KillOnCloseJob()
    {
        m_job = CreateJobObjectA(nullptr, nullptr);
        if (m_job) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
            info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            // When the destructor closes the handle, every process still in the job ends,
            // including processes the front-end starts, which join the job unless they break away.
            SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &info, sizeof(info));
        }
    }
    ~KillOnCloseJob()
    {
        if (m_job)
            CloseHandle(m_job);
    }
    KillOnCloseJob(const KillOnCloseJob&) = delete;
    KillOnCloseJob& operator=(const KillOnCloseJob&) = delete;
    void Assign(HANDLE process)
    {
        if (m_job)
            AssignProcessToJobObject(m_job, process);
    }

private:
    HANDLE m_job = nullptr;
};

} // namespace

std::string UnescapeRecord(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character is kept literally.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        if (next == 'r') {
            out += '\r';
        } else if (next == 'n') {
            out += '\n';
        } else if (next == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

FrontEndResult RunFrontEnd(const FrontEndRun& run)
{
    FrontEndResult result;
    ScratchDir work;
    std::string record = work / "record.txt";
    std::string output = work / "output.txt";

    std::string command = QuoteArg(BinDir() + "frontend.exe") + " --quiet --worker " +
                          QuoteArg(DeliverablesDir() + "Stagehand.exe") + " --out " + QuoteArg(record) + " --timeout " +
                          std::to_string(run.timeoutMs);
    if (!run.args.empty())
        command += " --args " + QuoteArg(run.args);
    if (run.answerMs)
        command += " --answer-ms " + std::to_string(run.answerMs);
    if (!run.watchKey.empty())
        command += " --watch-key " + QuoteArg(run.watchKey);
    if (!run.scriptLines.empty()) {
        std::string script;
        for (const std::string& line : run.scriptLines)
            script += line + "\n";
        if (!WriteBytes(work / "script.txt", script))
            return result;
        command += " --script " + QuoteArg(work / "script.txt");
    }
    command += " " + QuoteArg(run.setupInfo);

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE out =
        CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    KillOnCloseJob job;
    std::string mutableCommand = command;
    // The process starts suspended and joins the job before ResumeThread, so anything it starts
    // lies inside the job.
    BOOL started = CreateProcessA(nullptr, &mutableCommand[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                  nullptr, &si, &pi);
    // The child holds its own inherited copy of the output handle, so the parent's copy can close
    // right after the start.
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!started)
        return result;
    job.Assign(pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    // The front-end's own time-out ends the worker; this one is the backstop for the front-end.
    if (WaitForSingleObject(pi.hProcess, run.timeoutMs + 20000) != WAIT_OBJECT_0) {
        // A front-end past its backstop is ended with code 99 and given up to five seconds to exit
        // before its files are read.
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);

    ReadBytes(output, result.output);
    std::string bytes;
    if (!ReadBytes(record, bytes))
        return result;
    std::istringstream lines(bytes);
    std::string line;
    // A record line is a tag character, any one separator character and the escaped value, so 'T',
    // a separator and hello adds hello to texts; lines under two characters and unknown tags are
    // skipped.
    while (std::getline(lines, line)) {
        if (line.size() < 2)
            continue;
        std::string value = UnescapeRecord(line.substr(2));
        switch (line[0]) {
        case 'T':
            result.texts.push_back(value);
            break;
        case 'H':
            result.hiddenWindow = value;
            break;
        case 'W':
            result.watchSeen.push_back(value == "1");
            break;
        case 'X':
            result.exit = value;
            // Only an X line sets ran, so a record cut short before it reports ran false even when
            // texts were read.
            result.ran = true;
            break;
        default:
            break;
        }
    }
    return result;
}
