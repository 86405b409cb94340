#pragma once
// CMuseumMode: the gallery of a finished game, game state 8. Four pages
// chosen by tabs: 0 the music room (tracks, play, stop, next, previous and a
// volume slider), 1 the CG gallery (thumbnails in groups, opened in the CG
// viewer), 2 the scene gallery (thumbnails of the scenes, replayed by the
// script, with route choice and playlists) and 3 the bust-up scene editor
// (BustupSceneEditor: while it runs the replay bit is set and the page hands
// it the frames, clicks and wheel; cancel hides and shows it).
//
// While a CG is shown or a scene replays the replay bit of the screen-state
// flags is set; the CG page hands its frame and decisions to the viewer, and
// a replay runs the script in game state 0 until the core ends it.
//
// Thumbnails are built by the mode's own workers, at most four at a time
// (ThumbnailJobSet); the GUI thread polls them every frame and waits for
// them before it rebuilds its requests, loads the playlists or goes away.
//
// Selection codes: 107 to 110 tabs, 125 "return to title"; page 0: 0..n-1
// tracks, 64 play, 65 stop, 66 next, 67 previous, 68 volume max, 69 volume
// min, 70 the slider; pages 1 and 2: 0..59 thumbnail slots, 64 + i page
// icon (group) i; page 2: 60 "play now", 61 "add playlist", 62 "playlist
// button"; pop-up codes + 65536.
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "modes/CGView.h"
#include "modes/ExtraMode.h"
#include "modes/Playlist.h"
#include "modes/SceneEditor.h"
#include "platform/Geometry.h"
#include "scene/ThumbnailBuilder.h"
#include "screens/Slider.h"

class ConfigSection;

class CMuseumMode : public IExtraSystemMode {
public:
    enum Code : int32_t {
        kTabFirst = 107,
        kReturnToTitle = 125,
        kPlay = 64,
        kStop = 65,
        kNextTrack = 66,
        kPreviousTrack = 67,
        kVolumeMax = 68,
        kVolumeMin = 69,
        kVolumeSlider = 70,
        kPageIcon = 64,
        kPlayNow = 60,
        kAddPlaylist = 61,
        kPlaylistButton = 62,
        kMaxThumbnails = 60,
    };
    static constexpr int32_t kPages = 4;
    static constexpr int32_t kEditorPage = 3;

    CMuseumMode();
    ~CMuseumMode() override;

    using IExtraSystemMode::Update;

    // 19 to 22
    bool Enter(UDIB& target) override;
    void Update(UDIB& target) override;
    void Redraw(UDIB& target, bool full) override;
    // 23 to 30
    virtual bool LayoutPageTabs(UDIB& target);
    // True asks the core to leave the museum (back to the title).
    virtual bool Act();
    virtual bool SavePlaylists(ByteWriter& out);
    virtual bool LoadPlaylists(ByteReader& in);
    virtual void WheelUp();
    virtual void WheelDown();
    // Ends the CG view (its exit command); current page - 1.
    virtual int32_t EndReplay();
    virtual int32_t CurrentPage() const { return page_; }

    // Starts the first replayable scene of the queue: false (nothing reset)
    // when none is left.
    bool StartSceneReplay();
    // After a replay ended and nothing is queued: page 2 again.
    void ReturnFromReplay(UDIB& target);
    // Cancel: closes the open pop-up or the CG view; false when none was open.
    bool CancelPopup(UDIB& target);
    // The scene's thumbnail slot of the current group (tests).
    std::list<int32_t>& ReplayQueue() { return queue_; }

    // ---- What the tests look at ----
    void Select(int32_t code) { selection_ = code; }
    int32_t Group() const { return group_; }
    int32_t CurrentTrack() const { return track_; }
    int32_t TrackCount() const { return int32_t(tracks_.size()); }
    float Volume() const { return slider_.position; }
    int32_t ClickMode() const { return clickMode_; }
    bool TabEnabled(int32_t page) const;
    const std::deque<ThumbnailEntry>& Thumbnails() const { return entries_; }
    ThumbnailJobSet& Jobs() { return jobs_; }
    CCGViewWindow& Viewer() { return viewer_; }
    BustupSceneEditor& Editor() { return editor_; }
    ScenePlaylist& Playlists() { return playlist_; }
    SceneRouteSelect& Routes() { return routes_; }
    const UDIB& OwnImage() const { return image_; }
    // Waits until every thumbnail of the page and the playlists is built.
    void FinishThumbnails();

private:
    bool EnterPage(int32_t page);
    void BuildPage();
    void BuildThumbnailRequests();
    bool UpdatePage(UDIB& target, int32_t s);
    void ActOnPage();
    void ActOnMusic(int32_t code);
    void ActOnCG(int32_t code);
    void ActOnScene(int32_t code);
    void PlayTrack(int32_t track);
    void SetVolumeFromCursor();
    void SetVolume(float value);
    void DrawThumbnail(UDIB& target, int32_t slot, bool highlighted);
    void RedrawSlot(int32_t slot);
    void DrawSlider(UDIB& target);
    bool LoadOwnBase();
    int32_t ItemCount() const;
    bool ItemShown(int32_t slot) const;
    void CloseViewer();
    // The editor has ended: page 0 again, the replay bit cleared.
    void LeaveEditor();
    void QueueAndReplay(int32_t sceneId);
    void AddToPlaylist(int32_t slot, int32_t route);
    void RebuildPlaylistThumbnails();
    bool PollThumbnails(UDIB* target);
    bool ReplayBit() const;
    void SetReplayBit(bool on);
    const ConfigSection* PageSection(int32_t page) const;

    bool setUp_ = false;
    const ConfigSection* sections_[1 + kPages] = {};
    UDIB hitTable_;
    std::vector<UDIB> tabs_;
    std::vector<uint32_t> tabMasks_;
    int32_t* modeState_ = nullptr;
    UDIB returnToTitle_;
    UDIB pageBase_;
    std::vector<UDIB> icons_;
    std::vector<UDIB> tracks_;
    std::vector<std::u16string> trackNames_;
    int32_t page_ = 0;
    int32_t group_ = 0;
    int32_t track_ = 1;
    int32_t routeSlot_ = -1;
    bool initNgLevel_ = false;
    SliderRecord slider_;
    bool keepCutIn_ = false;   // "don't initialize cut-in"
    CCGViewWindow viewer_;
    ThumbnailJobSet jobs_;
    std::deque<ThumbnailEntry> entries_;
    int32_t builtKey_ = 0;
    ThumbnailGeometry geometry_;
    std::vector<Point> thumbPos_;
    UDIB percentNumber_;
    uint8_t percentDigits_[3] = {};
    int32_t percentSpace_ = 0;
    UDIB thumbNumber_;
    int32_t thumbNumberSpace_ = 0;
    UDIB thumbBase_;
    Point thumbBasePos_{};
    std::list<int32_t> queue_;
    UDIB playNow_, addPlaylist_, playlistButton_;
    int32_t clickMode_ = 0;
    ScenePlaylist playlist_;
    SceneRouteSelect routes_;
    UDIB loading_;
    UDIB pageBackground_;   // the own image of pages 1 and 2 without thumbnails
    // The playlists' thumbnails after a load, built by workers of their own.
    ThumbnailJobSet playlistJobs_;
    std::deque<ThumbnailEntry> playlistEntries_;
    // Page 3.
    BustupSceneEditor editor_;
};
