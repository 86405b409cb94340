#pragma once
// The base of everything the engine places on the screen and draws in
// software: layer objects, in-game windows, system buttons, the choice window
// and the extra modes. IDIBObject is a positioned drawable; IVKXXObjectBasic
// adds the object's own image, the layer manager that owns it, dirty-rectangle
// reporting and the 80-byte object state record of the save data.
//
// The logical position (X, Y) and the draw position (DrawX, DrawY) are kept
// apart: classes that move their picture (anchors, actions, the camera) change
// the draw position and report it through the virtual DrawX/DrawY, while the
// logical position stays where the script put the object.
#include <cstdint>
#include <string>

#include "base/ByteStream.h"
#include "base/DIB.h"

class IObjectManager;
class IVKXXObjectManagerBasic;

// The bit set handed unchanged down the layer tree to every object's Draw.
using DrawFlags = uint32_t;
// An off-screen composition (thumbnails, exported pictures).
constexpr DrawFlags kDrawOffscreen = 0x40000000u;

// Size of the object state record in a save slot.
constexpr size_t kObjectStateRecordSize = 80;

class IDIBObject {
public:
    virtual ~IDIBObject() = default;
    virtual bool Load(const std::u16string& name) = 0;
    // Once a frame; an object that changed its appearance sets redraw to 1
    // and never clears it.
    virtual void Update(uint8_t& redraw) { (void)redraw; }
    // Draws into target with the origin of the list that holds the object.
    virtual void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) = 0;
    virtual IDIBObject* Clone() = 0;
    virtual int32_t X() const { return x_; }
    virtual int32_t Y() const { return y_; }
    virtual int32_t DrawX() const { return drawX_; }
    virtual int32_t DrawY() const { return drawY_; }
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetPosition(int32_t x, int32_t y)
    {
        x_ = drawX_ = x;
        y_ = drawY_ = y;
    }
    virtual void AttachManager(IObjectManager* manager) = 0;

protected:
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t drawX_ = 0;
    int32_t drawY_ = 0;
};

class IVKXXObjectBasic : public IDIBObject {
public:
    IVKXXObjectBasic() = default;
    ~IVKXXObjectBasic() override;
    IVKXXObjectBasic(const IVKXXObjectBasic&) = delete;
    IVKXXObjectBasic& operator=(const IVKXXObjectBasic&) = delete;

    // A resource name or one of the special image names.
    bool Load(const std::u16string& name) override;
    // The image at (x + DrawX, y + DrawY) in its own blend mode and cell.
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    IDIBObject* Clone() override { return nullptr; }
    int32_t Width() const override { return image_.Width(); }
    // All cells together.
    int32_t Height() const override { return image_.Height(); }
    // Keeps the earlier manager when given null; a manager of another kind
    // is stored as null.
    void AttachManager(IObjectManager* manager) override;

    virtual bool IsBusy() const { return false; }
    // The name of the camera position that follows this object (null: none).
    virtual const char16_t* CameraKey() const { return nullptr; }
    virtual UDIB& Image() { return image_; }
    // Widens the system dirty rectangle by the image's bounds at the draw
    // position, shifted by the camera.
    virtual void AddDirtyRect();
    virtual bool SaveState(ByteWriter& out);
    // Reads the record over the picture already loaded: the cell rectangle is
    // recomputed from that picture, a selected cell past the count is ignored.
    // Fails when the bytes run out (fields read before that stay set; the
    // image's fields change only once the whole 64-byte block is there).
    virtual bool LoadState(ByteReader& in);

    IVKXXObjectManagerBasic* Manager() const { return manager_; }

protected:
    UDIB image_;
    IVKXXObjectManagerBasic* manager_ = nullptr;
};
