#pragma once
// The receiver of a procedure's steps: a step run by Execute tells it how the step ended, done
// (its value is complete) or cancelled. The procedure goes on to its next step or gives up.
class modC_Step;

class modC_StepReceiver {
public:
    virtual ~modC_StepReceiver() = default;
    virtual void StepDone(modC_Step* step) { (void)step; }
    virtual void StepCancelled(modC_Step* step) { (void)step; }
};
