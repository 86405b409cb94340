/*
 * Gives the engine file access over POSIX calls, with UTF-16 paths whose case need not match the
 * disk. Functions that touch the disk go through ToNativePath, which folds separators and looks up
 * the real spelling of each component. File wraps one descriptor, -1 when closed, and needs a
 * successful Open before it reads or writes; ReadWholeFile and WriteFileAtomic are built on it.
 * Failed system calls come back as false, -1, a short count or an empty list.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

std::u16string NormalizeSeparators(std::u16string_view path)
{
    std::u16string r;
    r.reserve(path.size());
    for (char16_t c : path) {
        if (c == u'\\') c = u'/';
        if (c == u'/' && !r.empty() && r.back() == u'/') continue;
        r.push_back(c);
    }
    return r;
}

namespace {

// With follow false a link is examined itself, so a link whose target is gone still counts as
// present.
bool StatPath(const std::string& p, struct stat& st, bool follow = true)
{
    return (follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
}

// Finds a name in a folder without regard to case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    // An empty folder means a relative path, so the current folder is read.
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return std::string();
    std::string best;
    const std::u16string want = WideFromUtf8(name);
    while (dirent* e = ::readdir(d)) {
        if (EqualsNoCase(WideFromUtf8(e->d_name), want)) {
            // Prefer the lexically smallest of several matches so the choice is stable.
            if (best.empty() || std::string(e->d_name) < best) best = e->d_name;
        }
    }
    ::closedir(d);
    return best;
}

} // namespace

// Walks the path from left to right, building out from names that are on the disk. With a folder
// "data" holding "bg.png", "Data\BG.PNG" first misses "Data", finds "data", then looks for
// "BG.PNG" inside it and ends as "data/bg.png".
std::string ToNativePath(std::u16string_view path)
{
    const std::string p = Utf8FromWide(NormalizeSeparators(path));
    if (p.empty()) return p;
    struct stat st;
    if (StatPath(p, st, false)) return p;   // exact match: the usual case
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    // Once a component has no match nothing below it can exist, so the rest is copied without
    // further folder reads.
    bool missing = false;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string comp = p.substr(i, j - i);
        if (!comp.empty()) {
            std::string folder = out;
            // The slash is dropped before the folder is opened, except for the root, which would
            // otherwise become empty and mean the current folder.
            if (!folder.empty() && folder.back() == '/' && folder.size() > 1) folder.pop_back();
            std::string candidate = out + comp;
            if (!missing && comp != "." && comp != ".." && !StatPath(candidate, st, false)) {
                std::string found = FindNoCase(folder, comp);
                if (!found.empty()) candidate = out + found;
                else missing = true;
            }
            out = candidate;
            if (j < p.size()) out += '/';
        }
        i = j + 1;
    }
    return out;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name)
{
    if (folder.empty()) return std::u16string(name);
    std::u16string r(folder);
    if (r.back() != u'/' && r.back() != u'\\') r.push_back(u'/');
    r.append(name);
    return r;
}

bool IsSafeRelativeName(std::u16string_view name)
{
    if (name.empty()) return false;
    if (name[0] == u'/' || name[0] == u'\\') return false;
    if (name.size() >= 2 && name[1] == u':') return false;
    size_t start = 0;
    // The loop runs one past the end so that the last component is checked like those before a
    // separator. Only whole components are refused: "a/../b" fails, while "a..b" passes.
    for (size_t i = 0; i <= name.size(); ++i) {
        // A NUL would cut the name short once it is handed to the system as a C string.
        if (i < name.size() && name[i] == 0) return false;
        if (i == name.size() || name[i] == u'/' || name[i] == u'\\') {
            std::u16string_view comp = name.substr(start, i - start);
            if (comp == u".." || comp == u".") return false;
            start = i + 1;
        }
    }
    return true;
}

bool IsInsideFolder(std::u16string_view root, std::u16string_view name)
{
    if (!IsSafeRelativeName(name)) return false;
    char rootBuf[PATH_MAX];
    const std::string r = ToNativePath(root.empty() ? u"." : root);
    if (!::realpath(r.c_str(), rootBuf)) return false;
    std::string full = ToNativePath(JoinPath(root.empty() ? u"." : root, name));
    // Resolve the longest existing prefix; what does not exist yet cannot be a link.
    std::string probe = full;
    char buf[PATH_MAX];
    // Drops the last component until realpath succeeds: for "root/new/a.dat" with no "new" folder,
    // it tries "root/new/a.dat", "root/new", then "root".
    while (!probe.empty() && !::realpath(probe.c_str(), buf)) {
        size_t k = probe.find_last_of('/');
        if (k == std::string::npos) {
            probe.clear();
            break;
        }
        probe.resize(k);
    }
    if (probe.empty()) return true;
    std::string resolved = buf, rootStr = rootBuf;
    if (resolved == rootStr) return true;
    // The added slash keeps out a sibling with the same beginning: root "/game/data" must not
    // accept "/game/data2/x".
    if (rootStr.back() != '/') rootStr.push_back('/');
    return resolved.compare(0, rootStr.size(), rootStr) == 0;
}

bool FileExists(std::u16string_view path)
{
    struct stat st;
    return StatPath(ToNativePath(path), st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::u16string_view path)
{
    struct stat st;
    return StatPath(ToNativePath(path.empty() ? u"." : path), st) && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(std::u16string_view path)
{
    struct stat st;
    return StatPath(ToNativePath(path), st, false) && S_ISLNK(st.st_mode);
}

bool CreateDirectory(std::u16string_view path)
{
    const std::string p = ToNativePath(path);
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // mkdir also fails when the folder is already there, which counts as success; a plain file of
    // that name does not.
    return DirectoryExists(path);
}

bool CreateDirectories(std::u16string_view path)
{
    const std::u16string p = NormalizeSeparators(path);
    // Starts at 1 so that a leading "/" is not itself created. "a/b/c" creates "a", "a/b" and
    // "a/b/c" in turn, and an empty path succeeds with nothing done.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == u'/') {
            if (!CreateDirectory(std::u16string_view(p).substr(0, i))) return false;
        }
    }
    return true;
}

bool RemoveFile(std::u16string_view path) { return ::unlink(ToNativePath(path).c_str()) == 0; }

bool RenameFile(std::u16string_view from, std::u16string_view to)
{
    // The new name is also looked up without regard to case, so an existing file is replaced under
    // the spelling it has on disk.
    return ::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

int64_t FileSize(std::u16string_view path)
{
    struct stat st;
    if (!StatPath(ToNativePath(path), st) || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

std::vector<DirEntry> ListDirectory(std::u16string_view path)
{
    std::vector<DirEntry> out;
    const std::string folder = ToNativePath(path.empty() ? u"." : path);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        const std::string full = folder + "/" + n;
        struct stat lst, st;
        if (!StatPath(full, lst, false)) continue;
        DirEntry de;
        de.name = WideFromUtf8(n);
        de.isSymbolicLink = S_ISLNK(lst.st_mode);
        if (de.isSymbolicLink) {
            if (!StatPath(full, st)) continue;
        } else {
            st = lst;
        }
        de.isDirectory = S_ISDIR(st.st_mode);
        de.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
        out.push_back(std::move(de));
    }
    ::closedir(d);
    // Upper-case folding, as the original file system orders its listings, so
    // that "later wins" picks the same file ("a_b" sorts after "ab").
    auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    std::sort(out.begin(), out.end(), [&](const DirEntry& a, const DirEntry& b) {
        const size_t n = std::min(a.name.size(), b.name.size());
        for (size_t i = 0; i < n; ++i) {
            const char16_t x = upper(a.name[i]), y = upper(b.name[i]);
            if (x != y) return x < y;
        }
        // A name that is the beginning of another comes first. Names that differ only in case fall
        // back to the raw comparison, so their order does not depend on how the folder was read.
        if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return a.name < b.name;
    });
    return out;
}

// At a mismatch the latest "*" takes one more character and matching resumes after it. For "*.png"
// and "a.b.png", the first "." matches, "p" fails against "b", and the star grows until it covers
// "a.b".
bool MatchWildcard(std::u16string_view pattern, std::u16string_view name)
{
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

File::~File() { Close(); }

// The source is left at -1 so that the descriptor has one owner and is closed once.
File::File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept
{
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

bool File::Open(std::u16string_view path, Mode mode)
{
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    const std::string p = ToNativePath(path);
    if (p.empty()) return false;
    int fd = ::open(p.c_str(), flags, 0666);
    if (fd < 0) return false;
    struct stat st;
    // A folder can be opened for reading on POSIX, so it is refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void File::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

size_t File::Read(void* buffer, size_t size)
{
    if (fd_ < 0) return 0;
    size_t done = 0;
    // read may return fewer bytes than asked or be interrupted by a signal, so it repeats; an
    // error after some bytes still returns those bytes.
    while (done < size) {
        ssize_t r = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    return done;
}

bool File::Write(const void* data, size_t size)
{
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t r = ::write(fd_, static_cast<const char*>(data) + done, size - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += size_t(r);
    }
    return true;
}

bool File::Flush() { return fd_ >= 0 && ::fdatasync(fd_) == 0; }

bool File::Seek(int64_t offset, Origin origin)
{
    if (fd_ < 0) return false;
    const int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(fd_, off_t(offset), whence) >= 0;
}

int64_t File::Tell() const { return fd_ >= 0 ? int64_t(::lseek(fd_, 0, SEEK_CUR)) : -1; }

int64_t File::Size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>& out)
{
    File f;
    if (!f.Open(path, File::Mode::Read)) return false;
    const int64_t size = f.Size();
    if (size < 0) return false;
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    // A file that shrinks between Size and Read fails here, and out is changed only after a full
    // read.
    if (f.Read(buf.data(), buf.size()) != buf.size()) return false;
    out = std::move(buf);
    return true;
}

bool WriteFileAtomic(std::u16string_view path, const void* data, size_t size)
{
    const std::u16string target = NormalizeSeparators(path);
    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    const std::u16string temp = target + u".tmp";
    {
        File f;
        if (!f.Open(temp, File::Mode::Write)) return false;
        // The data must reach the disk before the rename, or a crash could leave the new name on
        // incomplete contents.
        if (!f.Write(data, size) || !f.Flush()) {
            f.Close();
            RemoveFile(temp);
            return false;
        }
    }
    if (!RenameFile(temp, target)) {
        RemoveFile(temp);
        return false;
    }
    return true;
}

std::u16string PicturesFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home) {
        const std::u16string h = WideFromUtf8(home);
        const std::u16string pics = JoinPath(h, u"Pictures");
        if (DirectoryExists(pics)) return pics;
        return h;
    }
    return CurrentDirectory();
}

std::u16string CurrentDirectory()
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return u".";
    return WideFromUtf8(buf);
}

} // namespace platform
