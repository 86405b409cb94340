#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


namespace platform {
namespace {

constexpr char kRaiseRequest[] = "raise\n";

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void AskToRaise(const std::string& socketPath)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ssize_t n = ::send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL);
        (void)n;
    }
    ::close(fd);
}

// A character outside the plain set as "%xxxx" (so "/" and ".." never pass).
std::string EscapedUnit(char16_t c)
{
    static const char hex[] = "0123456789abcdef";
    std::string s = "%";
    for (int shift = 12; shift >= 0; shift -= 4) s += hex[(c >> shift) & 0xF];
    return s;
}

} // namespace

std::string InstanceLock::SanitizedName(const std::u16string& name)
{
    std::string out;
    for (char16_t c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_';
        if (plain) out += char(c);
        else out += EscapedUnit(c);
    }
    if (out.empty()) out = "_";
    return out;
}

std::string InstanceLock::LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return "/tmp";
}

InstanceLock::~InstanceLock() { Release(); }

// File names have a length limit (and socket addresses a shorter one): long
// names are replaced by a digest of themselves.
std::string FileStem(const std::string& sanitized)
{
    if (sanitized.size() <= 64) return sanitized;
    uint64_t h = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : sanitized) h = (h ^ c) * 1099511628211ull;
    char hex[20];
    std::snprintf(hex, sizeof hex, "h%016llx", static_cast<unsigned long long>(h));
    return hex;
}

InstanceLock::Result InstanceLock::Acquire(const std::u16string& name)
{
    Release();
    // The uid keeps two users' games apart in a shared folder.
    const std::string base = LockFolder() + "/vkxx-" + std::to_string(::getuid()) + "-" + FileStem(SanitizedName(name));
    const std::string lockPath = base + ".lock";
    const std::string socketPath = base + ".sock";
    // The holder removes the file when it lets go, so a lock taken on a file
    // that is no longer the one at the path is tried again.
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        const int f = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f < 0) return kFailed;
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(f);
            if (!held) return kFailed;
            AskToRaise(socketPath);
            return kAlreadyRunning;
        }
        struct stat mine {}, there {};
        if (::fstat(f, &mine) == 0 && ::stat(lockPath.c_str(), &there) == 0 && mine.st_ino == there.st_ino &&
            mine.st_dev == there.st_dev) {
            fd = f;
        } else {
            ::close(f);
        }
    }
    if (fd < 0) return kFailed;
    lockFd_ = fd;
    lockPath_ = lockPath;
    // The socket is a convenience: without it the lock still holds.
    socketPath_ = socketPath;
    sockaddr_un addr;
    if (FillAddress(socketPath_, addr)) {
        ::unlink(socketPath_.c_str());
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(s, 4) == 0) {
            listenFd_ = s;
        } else if (s >= 0) {
            ::close(s);
        }
    }
    return kFirst;
}

void InstanceLock::Release()
{
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
        listenFd_ = -1;
    }
    if (lockFd_ >= 0) {
        // Removed while still held: a process that opened the old file finds
        // it gone after locking it and opens the new one.
        ::unlink(lockPath_.c_str());
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

bool InstanceLock::PollRaiseRequest()
{
    if (listenFd_ < 0) return false;
    bool asked = false;
    for (;;) {
        const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) break;
        // The request is one short line; anything connecting counts as asking.
        char buf[16];
        ssize_t n = ::recv(c, buf, sizeof buf, MSG_DONTWAIT);
        (void)n;
        ::close(c);
        asked = true;
    }
    return asked;
}

InstanceLock& GetInstanceLock()
{
    static InstanceLock lock;   // released at exit
    return lock;
}

} // namespace platform
