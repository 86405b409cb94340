#pragma once
// The choice window: one item per registered option, stacked vertically about
// the configured centre line, each a two-cell item picture (normal, chosen
// before) with the option's text, an optional icon to its left, and optional
// header and footer pictures. The item under the cursor (by the item hit
// mask) is highlighted; deciding takes it through the options' owner (the
// script machine in the game).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/DIBText.h"
#include "platform/Geometry.h"
#include "scene/ObjectBase.h"

class CScript;

// The options of the pending choice.
class IChoiceOptions {
public:
    virtual ~IChoiceOptions() = default;
    virtual int32_t Count() const = 0;
    // The first option's type (its design), -1 when there is none.
    virtual int32_t FirstType() const = 0;
    virtual std::u16string Text(int32_t i) const = 0;
    virtual bool ChosenBefore(int32_t i) const = 0;
    // 1-based icon number, 0 none.
    virtual int32_t IconNumber(int32_t i) const = 0;
    // Takes option i; false when there is no such option.
    virtual bool Take(int32_t i) = 0;
};

// The options registered in a script machine; the icon number is the
// option's tag.
class ScriptChoiceOptions : public IChoiceOptions {
public:
    explicit ScriptChoiceOptions(CScript& script) : script_(script) {}
    int32_t Count() const override;
    int32_t FirstType() const override;
    std::u16string Text(int32_t i) const override;
    bool ChosenBefore(int32_t i) const override;
    int32_t IconNumber(int32_t i) const override;
    bool Take(int32_t i) override;

private:
    CScript& script_;
};

// Text position, alignment and colours (ARGB tints) of one design.
struct ItemStyle {
    Point textPos;
    int32_t alignment = 0;
    uint32_t defaultColor = 0;
    uint32_t alreadyColor = 0;
    uint32_t selectColor = 0;
};

class UItem {
public:
    UItem() = default;
    UItem(const UItem&) = default;
    UItem& operator=(const UItem&) = default;
    virtual ~UItem() = default;

    virtual void Init(int32_t index, const UDIB* icon, UDIB* picture, const UDIB* hitMask, Point position,
                      const std::u16string& text, bool chosenBefore, const ItemStyle* style);
    // Tests the cursor; a change of hover redraws the item over its area
    // restored from the backup image.
    virtual bool HitTest(UDIB& main, UDIB& backup, Point cursor);
    virtual void Draw(UDIB& target);
    virtual int32_t Index() const { return index_; }
    // The middle of one cell of the item picture.
    virtual Point Center() const;

    Point Position() const { return Point{x_, y_}; }
    uint32_t CurrentColor() const { return currentColor_; }
    bool Hovered() const { return hovered_ != 0; }
    bool ChosenBefore() const { return already_ != 0; }
    const UDIB* Icon() const { return icon_; }
    const UDIBText& TextImage() const { return text_; }

private:
    int32_t index_ = 0;
    const UDIB* icon_ = nullptr;
    UDIB* picture_ = nullptr;
    const UDIB* hitMask_ = nullptr;
    UDIBText text_;
    const ItemStyle* style_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    std::u16string label_;
    uint8_t already_ = 0;
    uint32_t normalColor_ = 0;
    uint32_t currentColor_ = 0;
    uint8_t hovered_ = 0;
};

class USelect : public IVKXXObjectBasic {
public:
    static constexpr const char16_t* kSection = u"select window";

    // The options of the running script unless others are given.
    explicit USelect(IChoiceOptions* options = nullptr);
    ~USelect() override;
    void SetOptions(IChoiceOptions* options) { options_ = options; }

    // Builds the items of the pending options; false when there are none.
    virtual bool Open();
    // The hovered index becomes the last item under the cursor.
    virtual void UpdateItems(UDIB& main, UDIB& backup);
    // Header, items and footer; nothing while the overlay is shown.
    virtual void DrawItems(UDIB& target);
    // Takes the hovered option; false when none is hovered.
    virtual bool Decide();
    virtual void Reset();

    // The centre of item index (below 0: the last, at or past the end: the
    // first); false when there are no items.
    bool PointToItem(int32_t index, Point& out) const;
    // Keyboard movement from the hovered item by step (-1 up, 1 down, 0 the
    // current one); false, nothing to move to, when there are no items.
    bool MoveToItem(int32_t step, Point& out) const;

    const std::vector<UItem>& Items() const { return items_; }
    int32_t HoveredIndex() const { return hovered_; }
    const UDIB& Header() const { return header_; }
    const UDIB& Footer() const { return footer_; }
    const UDIB& HitMask() const { return hitMask_; }
    const ItemStyle& Style() const { return style_; }

private:
    IChoiceOptions* Options();

    std::vector<UItem> items_;
    UDIB hitMask_;
    UDIB header_;
    UDIB footer_;
    UDIB icons_;
    ItemStyle style_;
    int32_t hovered_ = -1;
    IChoiceOptions* options_ = nullptr;
    std::unique_ptr<ScriptChoiceOptions> scriptOptions_;
};
