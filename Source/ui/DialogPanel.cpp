/*
 * Runs a small question panel from construction to a single answer. Buttons, the name field's keys
 * and keyPressed all end in choose, with resultOf turning a button's position into the number
 * reported. Choosing hides the panel, then hands the result and the name to the callback. The box
 * from getPanelBounds serves both paint and resized, so their vertical offsets must agree. A
 * desktop focus listener is held from constructor to destructor.
 */
#include "ui/DialogPanel.h"

#include "ui/Theme.h"

namespace peln::ui
{
namespace
{
constexpr int panelWidth = 340;
constexpr int padding = 14;
constexpr int rowHeight = 26;
constexpr int buttonWidth = 80, buttonHeight = 24; // the narrowest button: "OK" and "Cancel" alike
} // namespace

DialogPanel::DialogPanel (juce::String dialogTitle,
                          juce::String dialogMessage,
                          const juce::StringArray& buttonTexts,
                          std::optional<juce::String> name,
                          Callback callback)
    : title (std::move (dialogTitle))
    , message (std::move (dialogMessage))
    , onClose (std::move (callback))
{
    if (name)
    {
        nameField = std::make_unique<juce::TextEditor> ("name");
        nameField->setText (*name, false);
        nameField->selectAll();
        // A focused text editor handles Return and Escape itself, so keyPressed would not see them
        // while a name is typed.
        nameField->onReturnKey = [this] { choose (resultOf (0)); };
        nameField->onEscapeKey = [this] { choose (0); };
        addAndMakeVisible (*nameField);
    }

    for (int i = 0; i < buttonTexts.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (buttonTexts[i]));
        button->onClick = [this, i] { choose (resultOf (i)); };
        addAndMakeVisible (button);
    }

    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

DialogPanel::~DialogPanel() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

void DialogPanel::focusFirstControl()
{
    if (! isShowing())
        return;

    if (nameField != nullptr)
        nameField->grabKeyboardFocus();
    else if (! buttons.isEmpty())
        buttons.getFirst()->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void DialogPanel::globalFocusChanged (juce::Component* focused)
{
    auto* window = getParentComponent();
    // Focus elsewhere in the same parent is pulled back; no focus, or focus outside that parent,
    // is left alone. The panel itself is tested separately because isParentOf is false for a
    // component and itself.
    if (focused != nullptr && isShowing() && window != nullptr && window->isParentOf (focused) && focused != this &&
        ! isParentOf (focused))
        focusFirstControl();
}

int DialogPanel::resultOf (int buttonIndex) const noexcept
{
    // Three buttons give 1, 2 and 0; a lone button gives 1, which keeps it distinct from Escape's
    // 0.
    return buttons.size() > 1 && buttonIndex == buttons.size() - 1 ? 0 : buttonIndex + 1;
}

void DialogPanel::choose (int result)
{
    // Once the panel is hidden, a further click or key reports nothing.
    if (! isVisible())
        return;

    // Hidden first: the owner may open the next dialog from the callback.
    exitModalState (result);
    setVisible (false);

    // Emptying the member first means the callback runs at most once, and the local keeps it alive
    // while it runs even if the panel is destroyed.
    if (auto callback = std::exchange (onClose, nullptr))
        callback (result, nameField != nullptr ? nameField->getText() : juce::String());
}

bool DialogPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        choose (resultOf (0));
    else if (key == juce::KeyPress::escapeKey)
        choose (0);
    else
        return false;

    return true;
}

juce::Rectangle<int> DialogPanel::getPanelBounds() const
{
    // Three paddings, the title, the message and the buttons make 42 + 22 + 26 + 24 = 114; a name
    // field adds 34, its row and the two gaps of 4 that resized leaves, for 148.
    const auto height = padding * 3 + 22 + rowHeight + (nameField != nullptr ? rowHeight + 8 : 0) + buttonHeight;
    return getLocalBounds().withSizeKeepingCentre (std::min (panelWidth, getWidth()), std::min (height, getHeight()));
}

void DialogPanel::paint (juce::Graphics& g)
{
    const auto& theme = mutableTheme();
    g.fillAll (theme.background.withAlpha (0.7f));

    const auto panel = getPanelBounds().toFloat();
    g.setColour (theme.surface);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (theme.outline);
    g.drawRoundedRectangle (panel.reduced (0.5f), 6.0f, 1.0f);

    auto text = panel.reduced (static_cast<float> (padding));
    g.setColour (theme.text);
    g.setFont (sansFont (theme.fontL, true));
    g.drawText (title, text.removeFromTop (22.0f), juce::Justification::centredLeft, true);

    g.setColour (theme.textMuted);
    g.setFont (sansFont (theme.fontM, false));
    g.drawFittedText (message,
                      text.removeFromTop (static_cast<float> (rowHeight)).toNearestInt(),
                      juce::Justification::centredLeft,
                      2);
}

void DialogPanel::resized()
{
    auto area = getPanelBounds().reduced (padding);
    // Skips the title and message strips, which paint draws with the same heights.
    area.removeFromTop (22 + rowHeight);

    if (nameField != nullptr)
    {
        area.removeFromTop (4);
        nameField->setBounds (area.removeFromTop (rowHeight));
        area.removeFromTop (4);
    }

    // Each button as wide as its words at the look's full font, so none is
    // shrunk onto two lines; the row shares what is left when they cannot all fit.
    auto row = area.removeFromBottom (buttonHeight);
    for (int i = buttons.size(); --i >= 0;)
    {
        const auto wanted =
            std::max (buttonWidth, getLookAndFeel().getTextButtonWidthToFitText (*buttons[i], buttonHeight));
        // Placed from the last button leftwards: in a 312-pixel row, four buttons wanting 80 each
        // leave the first one 48.
        buttons[i]->setBounds (row.removeFromRight (std::min (wanted, row.getWidth())));
        row.removeFromRight (8);
    }
}
} // namespace peln::ui
