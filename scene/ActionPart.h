#pragma once
// The keyframes of an action file as a parts object plays them.
#include "scene/ActionFile.h"
#include "scene/LayerObjects.h"

class ActionPartAnimation : public IPartAnimation {
public:
    bool Load(const std::u16string& name) override { return LoadActionFile(record, name.c_str(), 0); }
    bool Evaluate(int32_t frame, PartFrameState& state) override { return EvaluateActionFrame(record, frame, state); }
    double Fps() const override { return record.fps; }
    int32_t LastFrame() const override { return record.end; }
    int32_t RepeatCount() const override { return record.count; }
    double AnchorX() const override { return record.anchorX; }
    double AnchorY() const override { return record.anchorY; }

    ActionRecord record;
};

// The action-file reader behind the parts objects and the bust-up object
// behind layer type 3 (done once when the program starts; tests that replace
// the factories put these back with it).
void InstallSceneObjectFactories();
