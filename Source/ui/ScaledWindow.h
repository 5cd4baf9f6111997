#pragma once

namespace peln::ui
{
// A window content that scales itself, for the window around it, which scales
// its own parts (a title bar, a notice) to match without knowing the instrument.
class ScaledWindow
{
public:
    virtual ~ScaledWindow() = default;

    // The scale in percent; the content is sized for it before it resizes.
    virtual int getWindowScale() const noexcept = 0;
};
} // namespace peln::ui
