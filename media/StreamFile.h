#pragma once
// The file a track streams from: a resource handle (bounded to its entry),
// the position it had when attached (where the stream starts), and whether
// this holder owns it. Plus the shape of a PCM source a streamed track reads.
#include <cstdint>

#include "base/ResourceManager.h"

class StreamFile {
public:
    StreamFile() = default;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    ~StreamFile() { Close(); }

    // Takes the handle as owned (closing one owned before), at its position;
    // false for an invalid handle.
    bool Attach(ResourceHandle&& handle);
    // Refers to a handle owned elsewhere; false for a null or invalid one.
    bool AttachBorrowed(ResourceHandle* handle);
    // Closes an owned handle; forgets a borrowed one.
    void Close();

    ResourceHandle* Handle() const { return handle_; }
    bool IsValid() const { return handle_ && handle_->IsValid(); }
    int64_t StartOffset() const { return start_; }
    bool OwnsHandle() const { return owns_; }

private:
    ResourceHandle owned_;
    ResourceHandle* handle_ = nullptr;
    int64_t start_ = 0;
    bool owns_ = false;
};

// Interleaved PCM, chunk by chunk, as a streamed track's decoder thread reads it.
class PcmChunkSource {
public:
    virtual ~PcmChunkSource() = default;
    // Back to the first sample; false when the stream cannot be read again.
    virtual bool Rewind() = 0;
    // The next chunk (valid until Consume); false at the end of the data.
    virtual bool Decode(const uint8_t*& pcm, uint32_t& bytes) = 0;
    // The chunk last decoded has been used.
    virtual void Consume() = 0;
};
