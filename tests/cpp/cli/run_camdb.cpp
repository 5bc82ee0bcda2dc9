/*
 * Runs the inspector as a child process and returns its exit code, standard output and standard
 * error. Both outputs go to temporary files, so the child cannot block on a full pipe while the
 * parent does nothing but wait. The files are read and deleted once it has ended. The platform
 * picks one of two forms of runProcess at compile time, and both give the child an empty standard
 * input.
 */
#include "run_camdb.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace inspector_test {

namespace {

// Drops a carriage return only where a line feed follows, so "a\r\nb\rc" becomes "a\nb\rc" and the
// same expected text serves on every platform. A file that cannot be opened reads as empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

#if defined(_WIN32)

// One argument quoted for the C runtime's command-line parser.
std::string quoteArgument(const std::string& arg) {
    // An empty argument has to be quoted, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the parser only in front of a quote. One backslash before a
        // quote becomes 2 * 1 + 1 = 3: two for itself and one that escapes the quote.
        if (c == '"') out.append(2 * backslashes + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Doubled because the closing quote comes next; a single backslash at the end would escape it.
    out.append(2 * backslashes, '\\');
    out += '"';
    return out;
}

std::string inspectorPath() {
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    const std::size_t slash = path.find_last_of("\\/");
    // Looks in the directory of the running test program and keeps the slash. Without a slash, the
    // bare name is left.
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + CAMDB_INSPECTOR_NAME;
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    // TRUE marks the handle as inheritable, which the child needs to use it as a standard stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

Run runProcess(const std::vector<std::string>& args) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    char outPath[MAX_PATH], errPath[MAX_PATH];
    GetTempFileNameA(dir, "cdo", 0, outPath);
    GetTempFileNameA(dir, "cde", 0, errPath);
    HANDLE out = inheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);

    const std::string exe = inspectorPath();
    std::string commandLine = quoteArgument(exe);
    for (const std::string& a : args) {
        commandLine += ' ';
        commandLine += quoteArgument(a);
    }
    // CreateProcessA takes the command line as a non-const pointer, hence this writable copy with
    // its own terminator.
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    Run run;
    if (CreateProcessA(exe.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        run.exitCode = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        run.err = "CreateProcess failed for ";
        run.err += exe;
    }
    CloseHandle(out);
    CloseHandle(err);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    run.out = readFile(outPath);
    // Appended, so that the message of a failed start is kept.
    run.err += readFile(errPath);
    DeleteFileA(outPath);
    DeleteFileA(errPath);
    return run;
}

#else

// mkstemp replaces the six X in place, so `path` afterwards names the file it created. An empty
// TMPDIR counts as unset.
int tempFile(std::string& path) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/camdb-inspector-XXXXXX";
    return mkstemp(path.data());
}

Run runProcess(const std::vector<std::string>& args) {
    std::string outPath, errPath;
    const int out = tempFile(outPath);
    const int err = tempFile(errPath);
    std::vector<std::string> argv{CAMDB_INSPECTOR_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of `argv`, which must not change before execv has used
    // them.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    Run run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(cargv[0], cargv.data());
        // Reached only if execv fails. _exit keeps the child from running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(out);
    close(err);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

#endif

}  // namespace

Run runInspector(const std::vector<std::string>& args) { return runProcess(args); }

}  // namespace inspector_test
