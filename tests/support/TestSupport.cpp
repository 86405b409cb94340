/*
 * Gives tests their own files, working folder, message box answers and shell commands. The three
 * classes work by scope: the constructor changes something outside the object and the destructor
 * puts it back, so nested scopes must end in reverse order. Engine paths are UTF-16 and are
 * converted to UTF-8 where the system is called.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

TempDir::TempDir()
{
    static std::mt19937_64 rng{std::random_device{}()};
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path p = base / ("vkxx-test-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 100000000));
        std::error_code ec;
        // create_directory returns true only if it made the folder, so a name already taken leads
        // to another draw and no two objects share a folder.
        if (fs::create_directory(p, ec)) {
            path_ = WideFromUtf8(p.string());
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form does not throw on a file system error, which matters in a destructor.
    fs::remove_all(native(), ec);
}

std::string TempDir::native() const { return Utf8FromWide(path_); }

std::u16string TempDir::operator/(std::u16string_view name) const { return platform::JoinPath(path_, name); }

std::u16string TempDir::Write(std::u16string_view name, const std::vector<uint8_t>& bytes) const
{
    const std::u16string p = platform::NormalizeSeparators(*this / name);
    fs::path np = Utf8FromWide(p);
    std::error_code ec;
    fs::create_directories(np.parent_path(), ec);
    FILE* f = std::fopen(np.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return p;
}

std::u16string TempDir::Write(std::u16string_view name, std::string_view bytes) const { return Write(name, ToBytes(bytes)); }

ScopedCurrentDir::ScopedCurrentDir(const std::u16string& path)
{
    char buf[4096];
    // If the folder cannot be read, old_ stays empty and the destructor leaves the working folder
    // alone.
    if (::getcwd(buf, sizeof buf)) old_ = buf;
    if (::chdir(Utf8FromWide(path).c_str()) != 0) std::perror("chdir");
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::perror("chdir");
}

std::vector<uint8_t> ReadBytes(const std::u16string& path)
{
    std::vector<uint8_t> out;
    platform::ReadWholeFile(path, out);
    return out;
}

std::vector<uint8_t> ToBytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer)
{
    // The sink holds this, so the recorder must stay at its address until the destructor restores
    // the previous sink.
    old_ = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
        boxes.push_back(r);
        return answer_;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { platform::SetMessageBoxSink(std::move(old_)); }

int RunCommand(const std::string& command, std::string* output)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // Reads to the end even when no output is wanted; otherwise a command with much to print could
    // block on a full pipe or be ended by a closed one.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        if (output) output->append(buf, n);
    const int status = ::pclose(p);
    // An exit code of 1 comes back as 1; an end other than a normal exit gives -1, the same as a
    // failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
