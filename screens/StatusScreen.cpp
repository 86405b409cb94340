/*
 * Runs a screen of several pages with mode buttons that switch between them. The first Open builds
 * buttons and pages from the layout document; later ones reuse them. Update finds the code under
 * the pointer, lets the current page change it, and redraws when the code changed or the page asks
 * for it. Decide then acts on the stored code, either switching the page or handing it to the
 * current one. Page changes and wheel steps request a redraw through the hit code instead of
 * drawing themselves.
 */
#include "screens/StatusScreen.h"

#include <string_view>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "screens/DataAchievement.h"
#include "screens/DataChart.h"
#include "screens/DataInventory.h"

namespace {

// An unknown kind gives null, which LoadLayout passes over, so extra members in the layout do no
// harm.
std::unique_ptr<status::UDataBase> MakePage(std::string_view kind)
{
    if (kind == "achievement") return std::make_unique<DataAchievement>();
    if (kind == "chart") return std::make_unique<DataChart>();
    if (kind == "inventory") return std::make_unique<DataInventory>();
    return nullptr;
}

} // namespace

bool UStatus::LoadLayout()
{
    BindSection(u"status screen");
    const char16_t* name = ConfigValue(GetSection(), u"layout").AsText();
    layoutName_ = name ? name : u"";
    ValueDocument doc;
    if (layoutName_.empty() || !doc.LoadResource(layoutName_)) {
        LogWrite(1, u"UStatus : layoutが読み込めません : %s\n", layoutName_);
        return false;
    }
    // A failed opening keeps nothing, so the next one starts afresh.
    auto fail = [this] {
        modeButtons_.clear();
        pages_.clear();
        base_.Release();
        // This is a plain pointer into pages_, so it must not outlive them.
        current_ = nullptr;
        return false;
    };
    const ValueNode* root = doc.Root();
    const ValueNode* buttons = FindValueChildOfType(root, "mode button", kValueArray);
    for (const ValueNode* node = buttons ? buttons->value.child : nullptr; node; node = node->next) {
        ModeButtonEntry& entry = modeButtons_.emplace_back();
        entry.number = GetValueInt(FindValueChild(node, "no"));
        if (!LoadImageSpecNode(node, entry.image)) {
            LogWrite(1, u"UStatus : mode buttonの画像が読み込めません(%d)\n", int32_t(modeButtons_.size()) - 1);
            return fail();
        }
        // A node is either the image name itself or an object with a "name" member. An image "tab"
        // looks for the mask "tab_hit".
        const std::u16string image = node->type == kValueString ? status::NodeText(node)
                                                                 : status::NodeText(FindValueChild(node, "name"));
        const std::u16string mask = image + u"_hit";
        LoadImageByName(mask.c_str(), entry.hitMask);
        // The mask takes the image's offsets so that it can be asked with the same screen
        // coordinates at which the button is drawn.
        entry.hitMask.offsetX = entry.image.offsetX;
        entry.hitMask.offsetY = entry.image.offsetY;
    }
    const std::u16string base = status::NodeText(FindValueChild(root, "base"));
    if (!base.empty()) LoadImageByName(base.c_str(), base_);

    const ValueNode* layout = FindValueChildOfType(root, "layout", kValueObject);
    for (const ValueNode* member = layout ? layout->value.child : nullptr; member; member = member->next) {
        std::unique_ptr<status::UDataBase> page = MakePage(member->name ? member->name : "");
        // A page that does not load is left out and the later ones move up. If the second of three
        // fails, the third is selected by code 2.
        if (page && page->Load(member)) pages_.push_back(std::move(page));
    }
    if (pages_.empty()) {
        LogWrite(1, u"UStatus : pageがありません : %s\n", layoutName_);
        return fail();
    }
    current_ = pages_.front().get();
    return true;
}

bool UStatus::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    if (!IsLoaded()) {
        if (!LoadLayout()) return false;
        SetLoaded();
    }
    BeginOpen(id, snapshot, canvas, backdrop);
    if (canvas && snapshot) canvas->Copy(*snapshot);
    // The current page is kept between openings, so the screen comes back on the page last shown.
    current_->Activate();
    return true;
}

bool UStatus::Update(UDIB& target)
{
    if (!current_) return false;
    // After a decision that changed the picture, this call only marks the redraw; the drawing
    // happens in the next Update.
    if (pageChanged_) {
        pageChanged_ = false;
        SetHitCode(kHitRedraw);
        return true;
    }
    const CSystemParameter& sp = GetSystemParameter();
    const Point pointer{sp.cursorX, sp.cursorY};
    int32_t code = kHitNone;
    // While the page holds the pointer, the code starts as kHitNone and the buttons keep the cells
    // they had.
    if (!current_->IsCapturing()) {
        for (ModeButtonEntry& button : modeButtons_) {
            const bool on = button.hitMask.GetMaskValue(pointer.x, pointer.y);
            button.image.SetCell(on ? 1 : 0);
            // There is no early exit, since every button must have its cell set; where masks
            // overlap, the later button supplies the code.
            if (on) code = button.number;
        }
    }
    current_->Update(code, pointer);
    // Taken before the test below so that the request is used up even when the code changed as
    // well; otherwise it would cause a second redraw.
    const bool forced = current_->TakeRedraw();
    if (IsUnchanged(code) && !forced) return true;
    BeginRedraw(target);
    target.Draw(kBlendOwn, 0, 0, base_);
    for (const ModeButtonEntry& button : modeButtons_) target.Draw(kBlendOwn, 0, 0, button.image);
    current_->Draw(target);
    EndRedraw(target, code, CheckSound::Never);
    return true;
}

bool UStatus::Decide()
{
    if (!current_) return false;
    int32_t code = GetHitCode();
    // Page codes count from 1, so code 1 is pages_[0]. With three pages, 4 and above, like 0 and
    // below, go to the current page instead.
    if (code >= 1 && code <= int32_t(pages_.size())) {
        current_ = pages_[size_t(code - 1)].get();
        current_->Activate();
        pageChanged_ = true;
        return true;
    }
    pageChanged_ = current_->Decide(code);
    SetHitCode(code);
    return true;
}

void UStatus::Wheel(float step)
{
    if (!current_) return;
    current_->Wheel(step);
    SetHitCode(kHitRedraw);
}
