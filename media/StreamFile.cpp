/*
 * Keeps an owned or borrowed handle and notes its position as the stream start; an invalid handle
 * is refused before the one held is let go.
 */
#include "media/StreamFile.h"

bool StreamFile::Attach(ResourceHandle&& handle)
{
    if (!handle.IsValid()) return false;
    Close();
    owned_ = std::move(handle);
    handle_ = &owned_;
    start_ = owned_.Tell();
    owns_ = true;
    return true;
}

bool StreamFile::AttachBorrowed(ResourceHandle* handle)
{
    if (!handle || !handle->IsValid()) return false;
    Close();
    handle_ = handle;
    start_ = handle->Tell();
    owns_ = false;
    return true;
}

void StreamFile::Close()
{
    if (owns_) owned_.Close();
    handle_ = nullptr;
    start_ = 0;
    owns_ = false;
}
