/*
 * Draws an object's image at its draw position, reports the screen area it covers and stores its
 * state for the save data. SaveState and LoadState are a pair over one fixed record: the fields go
 * out and come in in the same order, so a change to one has to be made in the other and in
 * kObjectStateRecordSize. The picture itself is not in the record, so Load has to run before
 * LoadState.
 */
#include "scene/ObjectBase.h"

#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "scene/CameraController.h"
#include "scene/ObjectManagerInterface.h"

IVKXXObjectBasic::~IVKXXObjectBasic() { image_.Release(); }

bool IVKXXObjectBasic::Load(const std::u16string& name) { return LoadImageByName(name.c_str(), image_); }

void IVKXXObjectBasic::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    target.Draw(kBlendOwn, x + DrawX(), y + DrawY(), image_);
}

void IVKXXObjectBasic::AttachManager(IObjectManager* manager)
{
    if (manager) manager_ = dynamic_cast<IVKXXObjectManagerBasic*>(manager);
}

void IVKXXObjectBasic::AddDirtyRect()
{
    const CameraController& camera = GetCameraController();
    Rect bounds;
    image_.GetBounds(bounds);
    // Added in 64 bits and clamped at the end, so a far-off position plus camera and image bounds
    // cannot overflow.
    const int64_t dx = int64_t(DrawX()) + camera.CurrentX();
    const int64_t dy = int64_t(DrawY()) + camera.CurrentY();
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    GetSystemParameter().AddDirtyRect(clamp(dx + bounds.left), clamp(dy + bounds.top), clamp(dx + bounds.right),
                                      clamp(dy + bounds.bottom));
}

bool IVKXXObjectBasic::SaveState(ByteWriter& out)
{
    out.I32(x_);
    out.I32(y_);
    out.I32(drawX_);
    out.I32(drawY_);
    out.I32(image_.offsetX);
    out.I32(image_.offsetY);
    out.I32(image_.cell.x);
    out.I32(image_.cell.y);
    out.I32(image_.cell.width);
    out.I32(image_.cell.height);
    out.U32(image_.currentCell);
    out.U32(image_.cellCount);
    out.I32(image_.blendMode);
    out.U8(image_.opacity);
    // Three zero bytes pad the opacity to four, which brings the record to 80 bytes; LoadState
    // skips them.
    out.U8(0);
    out.U16(0);
    out.F32(image_.scale);
    out.F32(image_.rotationX);
    out.F32(image_.rotationY);
    out.F32(image_.rotationZ);
    out.I32(image_.frontCell);
    out.I32(image_.backCell);
    return true;
}

bool IVKXXObjectBasic::LoadState(ByteReader& in)
{
    if (!in.I32(x_) || !in.I32(y_) || !in.I32(drawX_) || !in.I32(drawY_)) return false;
    // One check covers the remaining 80 - 16 = 64 bytes, which is why the reads below ignore their
    // results.
    if (in.Remaining() < kObjectStateRecordSize - 16) return false;
    int32_t offsetX = 0, offsetY = 0, cellX = 0, cellY = 0, cellW = 0, cellH = 0, blend = 0, front = 0, back = 0;
    uint32_t selected = 0, count = 0;
    uint8_t opacity = 0;
    float scale = 0, rx = 0, ry = 0, rz = 0;
    in.I32(offsetX);
    in.I32(offsetY);
    in.I32(cellX);
    in.I32(cellY);
    in.I32(cellW);
    in.I32(cellH);
    in.U32(selected);
    in.U32(count);
    in.I32(blend);
    in.U8(opacity);
    in.Skip(3);
    in.F32(scale);
    in.F32(rx);
    in.F32(ry);
    in.F32(rz);
    in.I32(front);
    in.I32(back);
    image_.offsetX = offsetX;
    image_.offsetY = offsetY;
    image_.cell = DIBRect{cellX, cellY, cellW, cellH};
    // The count goes in first, because the next line checks the selected cell against it.
    image_.SetCellCount(count);
    if (selected < image_.cellCount) image_.SetCell(selected);
    image_.blendMode = blend;
    image_.opacity = opacity;
    image_.scale = scale;
    image_.rotationX = rx;
    image_.rotationY = ry;
    image_.rotationZ = rz;
    image_.frontCell = front;
    image_.backCell = back;
    // Runs once the stored scale and rotations are in place.
    image_.UpdateTransform();
    return true;
}
