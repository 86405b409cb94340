#pragma once
// A streamed Ogg track as a player holds it: shared with the track's own
// threads, and stopped (ReleaseAll) when the player lets go of it. A thread
// that does not stop in time keeps the track alive until it ends, so the
// player never waits on it past the stop limit and nothing is freed under it.
#include <memory>
#include <string>

#include "media/AudioTrackOgg.h"

class TrackRef {
public:
    TrackRef() = default;
    ~TrackRef() { reset(); }
    TrackRef(TrackRef&& other) noexcept : track_(std::move(other.track_)) {}
    TrackRef& operator=(TrackRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            track_ = std::move(other.track_);
        }
        return *this;
    }
    TrackRef(const TrackRef&) = delete;
    TrackRef& operator=(const TrackRef&) = delete;

    // A new track with its events; empty when the events cannot be made.
    static TrackRef Create()
    {
        TrackRef ref;
        auto track = std::make_shared<CAudioTrack_OGG>();
        if (track->CreateEvents()) ref.track_ = std::move(track);
        return ref;
    }

    // Stops the track and lets go of it.
    void reset()
    {
        if (!track_) return;
        track_->ReleaseAll();
        track_.reset();
    }
    CAudioTrack_OGG* get() const { return track_.get(); }
    CAudioTrack_OGG* operator->() const { return track_.get(); }
    explicit operator bool() const { return track_ != nullptr; }
    bool IsPlaying() const { return track_ && track_->IsPlaying(); }

private:
    std::shared_ptr<CAudioTrack_OGG> track_;
};

// A track with the resource name it plays (empty: a detached voice).
struct NamedTrack {
    std::u16string name;
    TrackRef track;
};
