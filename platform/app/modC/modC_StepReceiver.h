#pragma once
// The receiver of a procedure's steps: a step run by Execute tells it how the step ended, done
// (its value is complete) or cancelled. The procedure goes on to its next step or gives up.
class modC_Step;

class modC_StepReceiver {
public:
    virtual ~modC_StepReceiver() = default;
    virtual void StepDone(modC_Step* step) { (void)step; }
    virtual void StepCancelled(modC_Step* step) { (void)step; }
    // A step's value changed without the step being done (a text field edited, an unconfirmed
    // Done turned into an edit).
    virtual void StepValueChanged(modC_Step* step) { (void)step; }
    // Whether the receiver takes over an unconfirmed Done of the step; when it does,
    // HandleDone is its own handling of it.
    virtual bool TakesOverDone(modC_Step* step) {
        (void)step;
        return false;
    }
    virtual void HandleDone(modC_Step* step) { (void)step; }
};
