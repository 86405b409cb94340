/*
 * Answers a request for a file name to write. An installed sink takes the request; otherwise
 * zenity or kdialog runs as a child process and its standard output is the chosen path, with the
 * calling thread blocked until the dialog closes. The sink is copied under its lock and called
 * after the lock is released, so a sink may itself call SetSaveFileSink.
 */
#include "platform/SaveFileDialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

// Allocated once and not destroyed, so the lock stays usable while static objects are torn down at
// exit. Sink does the same.
std::mutex& SinkLock()
{
    static auto* m = new std::mutex;
    return *m;
}
SaveFileSink& Sink()
{
    static auto* s = new SaveFileSink;
    return *s;
}

// SDL's dummy and offscreen drivers count as no desktop even if DISPLAY is set. Before SDL video
// starts, the environment alone decides.
bool HaveDesktop()
{
    const char* d = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (d && (!std::strcmp(d, "dummy") || !std::strcmp(d, "offscreen"))) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty PATH entries, which a shell reads as the current folder, are skipped.
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Runs the program with its arguments (no shell) and reads one line of output.
bool RunDialog(const std::vector<std::string>& args, std::string& line)
{
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now; while it stayed open, the loop below
    // would not see end of file.
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    ::close(fds[0]);
    // Waiting after the pipe is drained keeps a child with much output from blocking on a full
    // pipe.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A cancelled dialog exits non-zero, and a failed exec exits with 127; both count as no
    // answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (out.empty()) return false;
    line = out;
    return true;
}

bool DefaultDialog(const SaveFileRequest& r, std::u16string& chosen)
{
    const std::string proposed = ToNativePath(r.proposed);
    std::string line;
    if (HaveDesktop()) {
        const std::string filter = Utf8FromWide(r.filterName) + " | " + Utf8FromWide(r.filterPattern);
        if (OnPath("zenity")) {
            if (RunDialog({"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=" + proposed,
                           "--file-filter=" + filter},
                          line)) {
                chosen = WideFromUtf8(line);
                return true;
            }
            // A cancel is final: it must not fall through to kdialog or to the proposed path.
            return false;
        }
        if (OnPath("kdialog")) {
            if (RunDialog({"kdialog", "--getsavefilename", proposed, Utf8FromWide(r.filterPattern)}, line)) {
                chosen = WideFromUtf8(line);
                return true;
            }
            return false;
        }
    }
    // Nobody to ask: the proposed path is the answer.
    chosen = r.proposed;
    return true;
}

} // namespace

bool ShowSaveFileDialog(const SaveFileRequest& request, std::u16string& chosen)
{
    SaveFileSink sink;
    {
        std::lock_guard<std::mutex> l(SinkLock());
        sink = Sink();
    }
    return sink ? sink(request, chosen) : DefaultDialog(request, chosen);
}

// Hands back the previous sink so that the caller can restore it later.
SaveFileSink SetSaveFileSink(SaveFileSink sink)
{
    std::lock_guard<std::mutex> l(SinkLock());
    SaveFileSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

std::u16string DefaultExportFolder() { return PicturesFolder(); }

} // namespace platform
