// The layer manager's image actions: tasks held by value, started on a layer,
// stepped once a frame after the layers, cancelled with their layer and
// dropped with the scene. Also puts the action-file reader behind the parts
// objects and the bust-up object behind layer type 3.
#include <algorithm>

#include "base/Log.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/ActionPart.h"
#include "scene/Bustup.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"

namespace {

// The screen-state bit of skip mode.
constexpr uint32_t kScreenStateSkip = 0x2;

[[maybe_unused]] const bool kFactoriesInstalled = (InstallSceneObjectFactories(), true);

} // namespace

void InstallSceneObjectFactories()
{
    SetPartAnimationFactory([] { return std::make_unique<ActionPartAnimation>(); });
    CVKXXObjectManagerBasic::SetBustupFactory([] { return std::make_unique<CBustupObject>(); });
}

bool CVKXXObjectManagerBasic::IsAnimeLevelEnabled() const
{
    return GetSystemParameter().IsEffectBitOn(int32_t(GetSystemParameter().forcedAnimeCount % 32));
}

namespace {

// Animations of the current action type below the forced level end at once
// while their effect switch is off, and moves while skipping.
void ApplyAnimeLevel(const CVKXXObjectManagerBasic& manager, UActionTask& task)
{
    const CSystemParameter& sp = GetSystemParameter();
    if (sp.forcedAnimeCount >= sp.forcedAnimeLevel) return;
    const LayerObjectHooks& hooks = GetLayerObjectHooks();
    const bool skipping = hooks.screenStateFlags && (hooks.screenStateFlags() & kScreenStateSkip) != 0;
    if (!manager.IsAnimeLevelEnabled() || (sp.forcedAnimeCount == 0 && skipping)) task.FinishAfterCycle();
}

} // namespace

void CVKXXObjectManagerBasic::ImageAction(int32_t index, int32_t type, int32_t time, int32_t value1, int32_t value2,
                                          int32_t count)
{
    LayerNode* node = GetLayerNode(index);
    if (!node || !node->object) {
        LogWrite(1, u"image action : 存在しない、または変更できないlayerです(layer%d)\n", index);
        return;
    }
    LogWrite(2, u"image action : type:%d, name:%s, time:%d, var1:%d, var2:%d, count:%d\n", type, node->name.c_str(),
             time, value1, value2, count);
    if ((type < kActionMove || type > kActionThrow) && type != kActionRestore) return;
    if (type == kActionMove && time == 0) {
        node->object->SetPosition(value1, value2);
        return;
    }
    UActionTask task;
    if (!task.Init(type, time, value1, value2, count, node->object.get())) return;
    ApplyAnimeLevel(*this, task);
    tasks_.push_back(std::move(task));
}

void CVKXXObjectManagerBasic::ImageActionScript(int32_t index, const char16_t* actionName, int32_t frameOffset)
{
    LayerNode* node = GetLayerNode(index);
    if (!node || !node->object) {
        LogWrite(1, u"image action : 存在しない、または変更できないlayerです(layer%d)\n", index);
        return;
    }
    if (!actionName) {
        LogWrite(1, u"image action : scriptが指定されていません\n");
        return;
    }
    LogWrite(2, u"image action : no:%d, name:%s, script:%s\n", index, node->name.c_str(), actionName);
    UActionTask task;
    if (!task.InitScript(actionName, node->object.get(), frameOffset)) return;
    ApplyAnimeLevel(*this, task);
    tasks_.push_back(std::move(task));
}

void CVKXXObjectManagerBasic::StopTasks(LayerNode* node)
{
    const IVKXXObjectBasic* object = node ? node->object.get() : nullptr;
    for (UActionTask& task : tasks_)
        if (!node || task.IsFor(object)) task.Stop();
}

void CVKXXObjectManagerBasic::StopAction(int32_t index)
{
    if (index < 0) {
        StopTasks(nullptr);
        return;
    }
    LayerNode* node = GetLayerNode(index);
    if (!node) {
        LogWrite(1, u"action STOP, %d: 存在しないlayerです\n", index);
        return;
    }
    StopTasks(node);
}

void CVKXXObjectManagerBasic::CancelTasks(LayerNode* node)
{
    if (!node) {
        for (UActionTask& task : tasks_) task.Reset();
        return;
    }
    // Freeing a node frees its children too: no task may keep pointing at any of them.
    auto cancel = [this](auto& self, LayerNode* n) -> void {
        if (n->object)
            for (UActionTask& task : tasks_)
                if (task.IsFor(n->object.get())) task.Reset();
        if (!n->children) return;
        for (LayerNode* c = UDIBNodeManager::Head(n->children); c != n->children; c = c->next) self(self, c);
    };
    cancel(cancel, node);
}

void CVKXXObjectManagerBasic::ClearTasks() { tasks_.clear(); }

void CVKXXObjectManagerBasic::StepTasks(uint8_t& redraw)
{
    if (tasks_.empty()) return;
    const uint32_t now = platform::GetMilliseconds();
    size_t kept = 0;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        UActionTask& task = tasks_[i];
        task.AddDirtyRect();
        if (!task.Step(now)) continue;
        if (kept != i) tasks_[kept] = std::move(task);
        ++kept;
    }
    tasks_.erase(tasks_.begin() + std::ptrdiff_t(kept), tasks_.end());
    redraw = 1;
}
