#include "platform/InstanceLock.h"

#include <cerrno>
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

InstanceLock::Result InstanceLock::Acquire(const std::u16string& name)
{
    Release();
    // The uid keeps two users' games apart in a shared folder.
    const std::string base = LockFolder() + "/vkxx-" + std::to_string(::getuid()) + "-" + SanitizedName(name);
    const std::string lockPath = base + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return kFailed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (!held) return kFailed;
        AskToRaise(base + ".sock");
        return kAlreadyRunning;
    }
    lockFd_ = fd;
    lockPath_ = lockPath;
    // The socket is a convenience: without it the lock still holds.
    socketPath_ = base + ".sock";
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
        // The file stays: removing it would let a third process lock a new
        // file while a second still holds the old one open.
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
