#include "scene/ActionPart.h"

bool ActionPartAnimation::Evaluate(int32_t frame, PartFrameState& state)
{
    ActionState s;
    if (!EvaluateActionFrame(record, frame, s)) return false;
    state = PartFrameState{s.frame,     s.flags,    s.x,        s.y,         s.opacity, s.scale, s.rotationX,
                           s.rotationY, s.rotationZ, s.layer,   s.viewLeft,  s.viewTop, s.viewRight, s.viewBottom};
    return true;
}
