#include "ui/KnobSlider.h"

#include "ui/Theme.h"

#include <optional>
#include <utility>

namespace peln::ui
{
KnobSlider::KnobSlider() { setWantsKeyboardFocus (true); }

KnobSlider::~KnobSlider() = default;

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    // With Ctrl, Alt or Cmd a key is the window's (undo, redo).
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    // Return or Space opens the value box for typing, as a double-click would.
    if ((key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey) &&
        ! modifiers.isShiftDown() && getTextBoxPosition() != juce::Slider::NoTextBox && isTextBoxEditable())
    {
        showTextBox();
        return true;
    }

    const auto position = valueToProportionOfLength (getValue());
    const auto stepBy = modifiers.isShiftDown() ? fineStep : step;
    const auto code = key.getKeyCode();

    std::optional<double> value;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        value = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, position + stepBy));
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        value = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, position - stepBy));
    else if (code == juce::KeyPress::pageUpKey)
        value = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, position + coarseStep));
    else if (code == juce::KeyPress::pageDownKey)
        value = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, position - coarseStep));
    else if (code == juce::KeyPress::homeKey)
        value = getMinimum();
    else if (code == juce::KeyPress::endKey)
        value = getMaximum();
    else if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
             isDoubleClickReturnEnabled())
        value = getDoubleClickReturnValue();

    if (! value)
        return false;

    // Announced as a drag, so the host and the edit history see one whole change.
    const ScopedDragNotification asOneChange (*this);
    setValue (*value, juce::sendNotificationSync);
    return true;
}

void KnobSlider::childrenChanged()
{
    juce::Slider::childrenChanged();
    keepValueBoxOutOfTabOrder();
}

void KnobSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    keepValueBoxOutOfTabOrder();
}

void KnobSlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    keepValueBoxOutOfTabOrder();
}

void KnobSlider::keepValueBoxOutOfTabOrder()
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->setWantsKeyboardFocus (false);
            box->addListener (this); // once: a listener list holds each listener once
        }
}

void KnobSlider::editorHidden (juce::Label*, juce::TextEditor& box)
{
    // A click elsewhere has already given the focus to what was clicked, and a
    // window that lost it to another program must not take it back.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusLeftWithTheBox = focused == nullptr || focused == &box || isParentOf (focused);
    if (auto* peer = getPeer(); focusLeftWithTheBox && peer != nullptr && peer->isFocused() && isShowing())
        grabKeyboardFocus();
}

juce::String KnobSlider::getTooltip()
{
    return getDescription() + " Now " + getTextFromValue (getValue()) +
           ". Drag, or with the knob focused: the arrow keys (Shift: finer), Page Up and Down, Home and End, "
           "Delete for the default." +
           (typingHint.isNotEmpty() ? " " + typingHint : juce::String()) +
           (moreTip != nullptr && moreTip().isNotEmpty() ? " " + moreTip() : juce::String());
}

double KnobSlider::getValueFromText (const juce::String& text)
{
    if (! readTyped)
        return juce::Slider::getValueFromText (text);

    const auto typed = readTyped (text);
    if (typed.value)
    {
        hideRefusal(); // a good value answers it, even one equal to the value kept
        return *typed.value;
    }

    showRefusal (typed.refusal);
    return getValue();
}

void KnobSlider::valueChanged()
{
    juce::Slider::valueChanged();
    hideRefusal(); // it spoke of a value no longer there
}

void KnobSlider::hideRefusal()
{
    if (refusalBubble != nullptr && refusalBubble->isVisible())
        refusalBubble->setVisible (false);
}

juce::AttributedString KnobSlider::refusalText (const juce::String& refusal)
{
    // A number and the unit after it ("0 %", "0.2 kHz") are one word to the line
    // breaking: the space between them does not break.
    juce::String glued;
    const auto length = refusal.length();
    for (int i = 0; i < length; ++i)
    {
        const auto c = refusal[i];
        const auto joinsUnit = c == ' ' && i > 0 && juce::CharacterFunctions::isDigit (refusal[i - 1]) &&
                               i + 1 < length &&
                               (juce::CharacterFunctions::isLetter (refusal[i + 1]) || refusal[i + 1] == '%');
        glued += joinsUnit ? juce::String::charToString (noBreakSpace) : juce::String::charToString (c);
    }

    const auto& theme = mutableTheme();
    juce::AttributedString text;
    text.append (glued, sansFont (theme.fontM, false), theme.text);
    text.setWordWrap (juce::AttributedString::byWord);
    return text;
}

juce::String KnobSlider::getRefusalShown() const
{
    return refusalBubble != nullptr && refusalBubble->isVisible() ? refusalShown : juce::String();
}

void KnobSlider::showRefusal (const juce::String& refusal)
{
    auto* place = refusalPlace != nullptr ? refusalPlace : getTopLevelComponent();
    if (place == this || ! place->isParentOf (this))
        return;

    const auto& theme = mutableTheme();
    if (refusalBubble == nullptr)
    {
        refusalBubble = std::make_unique<juce::BubbleMessageComponent> (300);
        refusalBubble->setColour (juce::BubbleComponent::backgroundColourId, theme.surface);
        refusalBubble->setColour (juce::BubbleComponent::outlineColourId, theme.danger);
    }

    place->addChildComponent (*refusalBubble);
    refusalShown = refusal;

    refusalBubble->showAt (this, refusalText (refusal), 5000, true, false);

    if (auto* handler = getAccessibilityHandler())
        handler->postAnnouncement (refusal, juce::AccessibilityHandler::AnnouncementPriority::high);
}
} // namespace peln::ui
