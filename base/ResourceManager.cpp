#include "base/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "base/Archive.h"
#include "base/Log.h"
#include "base/NamePattern.h"
#include "base/Singleton.h"
#include "platform/Text.h"

bool ResourceNameLess::operator()(std::u16string_view a, std::u16string_view b) const { return CompareNoCase(a, b) < 0; }

namespace {

// Archive entry names are widened to at most this many units.
constexpr size_t kMaxNameUnits = 260;

bool IsLinkTrim(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

} // namespace

// ---- index

void CArchiveIndex::MakeIndex(std::u16string_view prefix)
{
    // One listing of the working folder, sorted the same way on every machine,
    // so "the later listed wins" does not depend on the file system.
    const std::vector<platform::DirEntry> listing = platform::ListDirectory(u"");
    const std::u16string p(prefix);
    for (const char16_t* ext : {u"*.vka", u"*.mod"}) {
        const std::u16string pattern = p + ext;
        for (const auto& e : listing) {
            if (!e.isDirectory && platform::MatchWildcard(pattern, e.name)) MakeIndex_vka(e.name);
        }
    }
    const std::u16string folders = p + u"*";
    for (const auto& e : listing) {
        // A link to a folder is not followed: it could lead out of the game folder or loop.
        if (e.isDirectory && !e.isSymbolicLink && platform::MatchWildcard(folders, e.name)) MakeIndex_dir(e.name);
    }
    LinkageData();
    for (const auto& [name, target] : links_) {
        LogWrite(1, u"CArchiveIndex::MakeIndex : リンク対象が見つかりません ： %s -> %s\n", name, target);
    }
}

void CArchiveIndex::Store(const char16_t* format, const std::u16string& name, ResourceEntry entry)
{
    auto it = entries_.find(name);
    if (it != entries_.end()) {
        LogWrite(2, format, name, it->second.path, entry.path);
        it->second = std::move(entry);
    } else {
        entries_.emplace(name, std::move(entry));
    }
}

void CArchiveIndex::MakeIndex_vka(const std::u16string& archivePath)
{
    // Only regular files: opening a pipe would block the scan.
    if (!platform::FileExists(archivePath)) return;
    std::unique_ptr<IVKAIndex> reader;
    CreateArchiveIndex(reader, DetectArchiveVersion(archivePath));
    if (!reader) return;
    const int count = reader->Read(archivePath);
    if (count <= 0) return;
    const int64_t archiveSize = platform::FileSize(archivePath);
    for (int i = 0; i < count; ++i) {
        std::string narrow;
        uint32_t offset = 0, size = 0;
        if (!reader->Get(i, narrow, offset, size)) {
            // Only a name outside the name table or without its 0 byte gets here.
            LogWrite(1, u"CArchiveIndex::MakeIndex_vka : エントリ名が読めません ： %s\t[%d]\n", archivePath, i);
            continue;
        }
        if (offset == 0) continue;   // an entry without data
        if (int64_t(offset) + int64_t(size) > archiveSize) {
            LogWrite(1, u"CArchiveIndex::MakeIndex_vka : エントリの範囲がファイルを越えています ： %S\t[%s]\n", narrow,
                     archivePath);
            continue;
        }
        std::u16string name = WideFromAnsi(narrow);
        if (name.size() > kMaxNameUnits) name.resize(kMaxNameUnits);
        // Archive names lose everything from their first '.'.
        const size_t dot = name.find(u'.');
        if (dot != std::u16string::npos && std::u16string_view(name).substr(dot + 1) == u"link") {
            RegisterLinkPool(name.substr(0, dot), archivePath, offset, size);
            continue;
        }
        if (dot != std::u16string::npos) name.resize(dot);
        Store(u"CArchiveIndex::MakeIndex_vka : 既に登録されたファイルです ： %s\t[%s -> %s]\n", name,
              ResourceEntry{archivePath, int64_t(offset), int64_t(size)});
    }
}

void CArchiveIndex::MakeIndex_dir(const std::u16string& folder)
{
    for (const auto& e : platform::ListDirectory(folder)) {
        if (e.name.empty() || e.name[0] == u'.') continue;
        const std::u16string full = platform::JoinPath(folder, e.name);
        if (e.isDirectory) {
            // Names stay flat; linked folders are not entered.
            if (!e.isSymbolicLink) MakeIndex_dir(full);
            continue;
        }
        // Only regular files: opening a pipe would block the reader.
        if (!platform::FileExists(full)) continue;
        // Loose files lose only their last extension.
        const size_t dot = e.name.rfind(u'.');
        if (dot != std::u16string::npos && std::u16string_view(e.name).substr(dot + 1) == u"link") {
            RegisterLinkPool(e.name.substr(0, dot), full, -1, 0);
            continue;
        }
        Store(u"CArchiveIndex::MakeIndex_dir : 既に登録されたファイルです ： %s\t[%s -> %s]\n", e.name.substr(0, dot),
              ResourceEntry{full, -1, 0});
    }
}

void CArchiveIndex::RegisterLinkPool(const std::u16string& linkName, const std::u16string& path, int64_t offset, int64_t size)
{
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return;
    // A loose link file is read from its start, an archived one within its
    // entry (an entry of size 0 is an empty target), and only up to the first
    // kMaxLinkBytes bytes: many archived links over one huge range must not
    // each hold a copy of it.
    const int64_t count = std::min(offset < 0 ? file.Size() : size, kMaxLinkBytes);
    if (count < 0) return;
    std::string text;
    try {
        text.assign(size_t(count), '\0');
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    if (offset >= 0 && !file.Seek(offset)) return;
    text.resize(file.Read(text.data(), text.size()));
    while (!text.empty() && IsLinkTrim(text.back())) text.pop_back();
    text.resize(strnlen(text.c_str(), text.size()));

    auto it = links_.find(linkName);
    if (it != links_.end()) {
        LogWrite(2, u"CArchiveIndex::RegisterLinkPool : 既に登録されたLinkファイルです ： %s\t[%s -> %S]\n", linkName,
                 it->second, text);
    }
    links_[linkName] = WideFromAnsi(text);
}

bool CArchiveIndex::LinkageData()
{
    if (links_.empty()) return true;
    // The result of repeated passes over the pool in name order, each resolving
    // every link whose target is indexed by then, while a pass makes progress.
    // A link is looked at again only once its target has become indexed, so a
    // long chain does not cost one pass per link: a link waiting for a name
    // resolves later in the same pass when its own name sorts after the link
    // that gave that name, else in the next pass.
    using Link = LinkMap::iterator;
    struct Visit {
        int64_t pass;
        Link link;
    };
    const ResourceNameLess less;
    const auto order = [&less](const Visit& a, const Visit& b) {
        return a.pass != b.pass ? a.pass < b.pass : less(a.link->first, b.link->first);
    };
    std::set<Visit, decltype(order)> visits(order);
    for (auto it = links_.begin(); it != links_.end(); ++it) visits.insert(Visit{1, it});
    std::map<std::u16string, std::vector<Link>, ResourceNameLess> waiting;   // target -> links
    while (!visits.empty()) {
        const Visit visit = *visits.begin();
        visits.erase(visits.begin());
        const auto target = entries_.find(visit.link->second);
        if (target == entries_.end()) {
            waiting[visit.link->second].push_back(visit.link);
            continue;
        }
        const ResourceEntry resolved = target->second;
        const std::u16string name = visit.link->first;
        auto old = entries_.find(name);
        if (old != entries_.end()) {
            LogWrite(2, u"CArchiveIndex::LinkageData : 既に登録されたファイルです ： %s\t[%s -> %s]\n", name,
                     old->second.path, resolved.path);
            old->second = resolved;
        } else {
            entries_.emplace(name, resolved);
        }
        links_.erase(visit.link);
        if (auto w = waiting.find(name); w != waiting.end()) {
            for (const Link& next : w->second) visits.insert(Visit{less(name, next->first) ? visit.pass : visit.pass + 1, next});
            waiting.erase(w);
        }
    }
    return links_.empty();
}

bool CArchiveIndex::ListNames(std::u16string_view pattern, std::vector<std::u16string>& out) const
{
    NamePattern re;
    if (re.Compile(pattern)) {
        for (const auto& [name, entry] : entries_) {
            if (re.Matches(name)) out.push_back(name);
        }
    }
    return !out.empty();
}

const ResourceEntry* CArchiveIndex::Find(std::u16string_view name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const ResourceEntry* FindResourceEntry(const CArchiveIndex& index, const char16_t* name)
{
    return name ? index.Find(name) : nullptr;
}

// ---- handle

bool ResourceHandle::Open(const ResourceEntry& entry)
{
    Close();
    platform::File file;
    if (!file.Open(entry.path, platform::File::Mode::Read)) return false;
    if (entry.offset < 0) {
        base_ = 0;
        size_ = std::max<int64_t>(file.Size(), 0);
    } else {
        base_ = entry.offset;
        size_ = std::max<int64_t>(entry.size, 0);
        if (!file.Seek(base_)) return false;
    }
    position_ = 0;
    file_ = std::move(file);
    return true;
}

void ResourceHandle::Close()
{
    file_.Close();
    base_ = size_ = position_ = 0;
}

size_t ResourceHandle::Read(void* buffer, size_t size)
{
    if (!IsValid()) return 0;
    const size_t left = size_t(size_ - position_);
    const size_t got = file_.Read(buffer, std::min(size, left));
    position_ += int64_t(got);
    return got;
}

bool ResourceHandle::Seek(int64_t offset, platform::File::Origin origin)
{
    if (!IsValid()) return false;
    const int64_t from = origin == platform::File::Origin::Begin ? 0 : origin == platform::File::Origin::Current ? position_ : size_;
    // from + offset must lie in 0..size_, checked without overflowing.
    if (offset < -from || offset > size_ - from) return false;
    const int64_t target = from + offset;
    if (!file_.Seek(base_ + target)) return false;
    position_ = target;
    return true;
}

bool ReadHandleToBuffer(ResourceHandle& handle, int64_t size, std::vector<uint8_t>& out)
{
    if (!handle.IsValid() || size < 0) return false;
    // More than the entry holds can only end in a short read.
    if (size > handle.Size() - handle.Tell()) return false;
    try {
        std::vector<uint8_t> bytes(size_t(size) + 1);
        if (handle.Read(bytes.data(), size_t(size)) != size_t(size)) return false;
        bytes[size_t(size)] = 0;
        out = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- manager

CResourceManager::CResourceManager()
{
    static const struct {
        ResourceCategory category;
        const char16_t* prefix;
    } kScan[] = {
        {ResourceCategory::Graphics, u"graphics"}, {ResourceCategory::Movie, u"movie"}, {ResourceCategory::Bgm, u"bgm"},
        {ResourceCategory::Bgs, u"bgs"},           {ResourceCategory::Voice, u"voice"}, {ResourceCategory::Se, u"se"},
        {ResourceCategory::Anm, u"anm"},           {ResourceCategory::Anm, u"define"},  {ResourceCategory::Embed, u"embed"},
    };
    for (const auto& s : kScan) Index(s.category).MakeIndex(s.prefix);
}

const ResourceEntry* CResourceManager::Search(ResourceCategory category, const char16_t* name) const
{
    if (!name) return nullptr;
    const ResourceEntry* entry = FindResourceEntry(Index(category), name);
    if (!entry) LogWrite(2, u"CResourceManager::Search : 指定された素材は登録されていません : %s\n", name);
    return entry;
}

ResourceHandle CResourceManager::OpenEntry(ResourceCategory category, const char16_t* name, const char16_t* unknownFormat,
                                           const char16_t* openFailedFormat) const
{
    if (!name) return ResourceHandle();
    const ResourceEntry* entry = FindResourceEntry(Index(category), name);
    if (!entry) {
        LogWrite(2, unknownFormat, name);
        return ResourceHandle();
    }
    ResourceHandle handle;
    if (!handle.Open(*entry)) LogWrite(1, openFailedFormat, name);
    return handle;
}

ResourceHandle CResourceManager::GetHandle(const char16_t* name, int64_t& size) const
{
    ResourceHandle handle = OpenEntry(ResourceCategory::Anm, name,
                                      u"CResourceManager::GetHandle : 指定されたリソースは登録されていません : %s\n",
                                      u"CResourceManager::GetHandle : リソースが開けません : %s\n");
    size = handle.IsValid() ? handle.Size() : 0;
    return handle;
}

ResourceHandle CResourceManager::GetHandle(ResourceCategory category, const char16_t* name) const
{
    return OpenEntry(category, name, u"CResourceManager::GetHandle : 指定されたfileは登録されていません : %s\n",
                     u"CResourceManager::GetHandle : fileが開けません : %s\n");
}

std::unique_ptr<uint8_t[]> CResourceManager::GetImage(const char16_t* name, int64_t& size) const
{
    ResourceHandle handle = OpenEntry(ResourceCategory::Graphics, name,
                                      u"CResourceManager::GetImage : 指定された画像は登録されていません : %s\n",
                                      u"CResourceManager::GetImage : 画像が開けません : %s\n");
    if (!handle.IsValid()) return nullptr;
    const int64_t length = handle.Size();
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(length)]);
    if (!bytes) {
        LogWrite(0, u"CResourceManager::GetImage : memoryが確保できません\n");
        return nullptr;
    }
    if (handle.Read(bytes.get(), size_t(length)) != size_t(length)) {
        LogWrite(0, u"CResourceManager::GetImage : 画像が読み込めません\n");
        return nullptr;
    }
    size = length;
    return bytes;
}

bool CResourceManager::ListNames(int32_t category, std::u16string_view pattern, std::vector<std::u16string>& out) const
{
    // Category 1 and every number that names no other category select movie.
    ResourceCategory c = ResourceCategory::Movie;
    if (category == 0 || (category >= 2 && category < kResourceCategoryCount)) c = ResourceCategory(category);
    return Index(c).ListNames(pattern, out);
}

CResourceManager& GetResourceManager() { return ProcessWide<CResourceManager>::Get(); }
