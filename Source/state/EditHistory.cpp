/*
 * Records changes as pairs of whole snapshots and puts them back on undo and redo. A change
 * arrives through perform or as a gesture, and both end in record, which hands a Step to the undo
 * manager. While a change is made or put back, the applying flag keeps the parameters' own
 * gestures from becoming steps.
 */
#include "state/EditHistory.h"

// One step: the instance as it was before and after. Undoing and redoing restore
// a whole snapshot, so a step is undone exactly, whatever it touched.
class EditHistory::Step : public juce::UndoableAction
{
public:
    Step (EditHistory& owner, Snapshot beforeStep, Snapshot afterStep)
        : history (owner)
        , before (std::move (beforeStep))
        , after (std::move (afterStep))
    {
    }

    bool perform() override
    {
        // The change was made before it was recorded; redoing it comes later.
        if (std::exchange (firstPerform, false))
            return true;

        putBack (after);
        return true;
    }

    bool undo() override
    {
        putBack (before);
        return true;
    }

private:
    void putBack (const Snapshot& snapshot)
    {
        const juce::ScopedValueSetter<bool> undoing (history.applying, true);
        history.target.putBack (snapshot);
    }

    EditHistory& history;
    Snapshot before, after;
    bool firstPerform = true;
};

EditHistory::EditHistory (Target t)
    : target (std::move (t))
{
    for (auto* param : target.parameters)
        param->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* param : target.parameters)
        param->removeListener (this);
}

void EditHistory::perform (const juce::String& name, const std::function<void()>& change)
{
    auto before = target.take();
    {
        const juce::ScopedValueSetter<bool> making (applying, true);
        change();
    }
    record (name, std::move (before));
}

bool EditHistory::undo()
{
    // An open drag is dropped, since its starting snapshot no longer fits; its end then finds no
    // open gesture and records nothing.
    beforeGesture.reset();
    openGestures = 0;
    return undoManager.undo();
}

bool EditHistory::redo()
{
    beforeGesture.reset();
    openGestures = 0;
    return undoManager.redo();
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (applying)
        return;

    // Only the window makes gestures; a drag is one step however long it lasts.
    if (gestureIsStarting)
    {
        gestureStarts();
        return;
    }

    gestureEnds (
        [&]
        {
            // The index is the parameter's own, so target.parameters must keep that order; an
            // index out of range gives nullptr.
            const auto* param = target.parameters[parameterIndex];
            return "Change " + (param != nullptr ? param->getName (64) : juce::String());
        });
}

void EditHistory::beginGesture() { gestureStarts(); }

void EditHistory::endGesture (const juce::String& name)
{
    gestureEnds ([&] { return name; });
}

void EditHistory::gestureStarts()
{
    // Overlapping gestures share one step: the first takes the snapshot, the last to end records
    // it.
    if (openGestures++ == 0)
        beforeGesture = target.take();
}

void EditHistory::gestureEnds (const std::function<juce::String()>& name)
{
    // A stray end stops at the zero check, so the count never goes negative.
    if (openGestures == 0 || --openGestures > 0 || ! beforeGesture)
        return;

    record (name(), *std::exchange (beforeGesture, std::nullopt));
}

void EditHistory::record (const juce::String& name, Snapshot before)
{
    // A drag that returns to its starting values adds no step and leaves the redo steps in place.
    auto after = target.take();
    if (after == before)
        return;

    // Without a new transaction, this step would join the previous one and be undone with it.
    undoManager.beginNewTransaction (name);
    undoManager.perform (new Step (*this, std::move (before), std::move (after)), name);
}
