/*
 * Passes a parts object's frame request to the shared action-file evaluator.
 */
#include "scene/ActionPart.h"

bool ActionPartAnimation::Evaluate(int32_t frame, PartFrameState& state) { return EvaluateActionFrame(record, frame, state); }
