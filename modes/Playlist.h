#pragma once
// The two pop-ups of the museum's scene page: the scene playlists (up to ten
// lists of scene routes replayed in one go, kept in the system data) and the
// route choice of a scene with more than one route. Both report their hit
// codes to the museum offset by kPopupCodeBase, and the museum passes the
// decision back to the open one.
//
// A playlist entry names a thumbnail slot of the scene list (group = page of
// the scene gallery, index = slot in it) and a 0-based route; replaying it
// plays scene id (first scene id of the slot) + route.
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "base/DIBText.h"
#include "base/FontHolder.h"
#include "modes/GridScrollBar.h"
#include "platform/Geometry.h"

class ByteReader;
class ByteWriter;

constexpr int32_t kPopupCodeBase = 0x10000;

class ConfigSection;

// The museum's image helper: an image named by a key of a section.
bool LoadImageByKey(const ConfigSection* section, std::u16string_view key, UDIB& image);

struct PlaylistEntry {
    int32_t group = 0;
    int32_t index = 0;
    int32_t route = 0;
    friend bool operator==(const PlaylistEntry&, const PlaylistEntry&) = default;
};

using Playlist = std::vector<PlaylistEntry>;

// The playlists' part of the system data: int32 P, then per list int32 N and
// N entries of three int32. A part that is short or whose counts the bytes
// left cannot hold fails and leaves `lists` untouched; P = 0 keeps them too.
bool ReadPlaylistPart(ByteReader& in, std::vector<Playlist>& lists);
void WritePlaylistPart(ByteWriter& out, const std::vector<Playlist>& lists);

// The first scene id of a scene-list slot and its route count; -1 when the
// slot does not exist.
int32_t SlotFirstScene(int32_t group, int32_t index, int32_t& routes);
// The replay label of a scene id (its first name); false when the scene list
// does not have the id.
bool SceneReplayLabel(int32_t sceneId, std::u16string* label = nullptr);

class ScenePlaylist {
public:
    enum Code : int32_t {
        kPageButton = 64,
        kPlay = 112,
        kScroll = 113,
        kClose = 125,
    };
    static constexpr int32_t kMaxPageButtons = 10;

    // Reads section "scene playlist"; without it the pop-up is disabled.
    void Init();
    void Open();
    bool IsOpen() const { return open_; }
    bool Enabled() const { return enabled_; }
    void Close() { open_ = false; }
    // -2 redraw wanted, -1 nothing, else the code + kPopupCodeBase.
    int32_t HitTest();
    void Draw(UDIB& target);
    // Acts on the hovered code; true when the queue was filled for a replay.
    bool Act(std::list<int32_t>& queue);
    void Add(int32_t group, int32_t index, int32_t route, const UDIB& thumbnail);
    void AddThumbnail(int32_t group, int32_t index, const UDIB& thumbnail);
    bool HasThumbnail(int32_t group, int32_t index) const { return thumbnails_.count(Key(group, index)) != 0; }
    void Scroll(int32_t delta);
    bool Save(ByteWriter& out) const;
    bool Load(ByteReader& in);

    const std::vector<Playlist>& Lists() const { return lists_; }
    int32_t CurrentList() const { return current_; }
    int32_t Hover() const { return hover_; }

private:
    // Wide enough for any stored group and index.
    static int64_t Key(int32_t group, int32_t index) { return int64_t(group) * 100 + index; }
    Playlist& Current() { return lists_[size_t(current_)]; }

    bool enabled_ = false;
    bool open_ = false;
    bool clickHeld_ = false;
    int32_t hover_ = -1;
    int32_t slotMax_ = 0;
    int32_t current_ = 0;
    GridScrollBar scroll_;
    UDIB base_, hitTable_, play_, close_;
    DIBRect thumb_{};   // x, y, column step, row step
    int32_t thumbXCount_ = 1;
    std::vector<UDIB> pageButtons_;
    std::vector<Playlist> lists_ = std::vector<Playlist>(1);
    std::map<int64_t, UDIB> thumbnails_;
};

class SceneRouteSelect {
public:
    static constexpr int32_t kClose = 125;

    // Reads section "scene rootselect"; without it the pop-up is disabled.
    void Init();
    // Lists the routes first .. first + count - 1 that the scene list has,
    // centred on a screen of the given size.
    void Open(int32_t first, int32_t count, int32_t screenWidth, int32_t screenHeight);
    bool IsOpen() const { return open_; }
    bool Enabled() const { return enabled_; }
    int32_t HitTest();
    void Draw(UDIB& target);
    // A hovered row gives its route (its scene id - first); the close
    // button closes. False for anything else.
    bool Choose(int32_t& route);
    void Close();

    struct Row {
        uint8_t enabled = 0;
        int32_t route = 0;
        UDIBText text;
    };
    const std::vector<Row>& Rows() const { return rows_; }
    int32_t Hover() const { return hover_; }

private:
    bool enabled_ = false;
    bool open_ = false;
    bool clickHeld_ = false;
    int32_t hover_ = -1;
    UDIB header_, footer_, body_, close_;
    std::unique_ptr<FontHolder> font_;
    int32_t layout1_ = 0, layout2_ = 0;
    Point drawPos_{};
    Point bodyPos_{};
    std::vector<Row> rows_;
};
