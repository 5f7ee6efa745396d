// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
// Plays mouse presses, drags and releases straight into a component, as the main mouse would
// deliver them, without a window or a display.
class SyntheticMouse
{
public:
    // The target is held by reference and must outlive this mouse; events go straight to its
    // handlers, so nothing is routed to child components.
    explicit SyntheticMouse (juce::Component& targetComponent) : target (targetComponent) {}

    // Records the press point, which every later event reports as its mouse-down position, and
    // adds the left-button flag to the given keys.
    void press (juce::Point<float> at, juce::ModifierKeys keys = {}, int clicks = 1)
    {
        downPosition = at;
        target.mouseDown (event (at, withButton (keys), clicks, false));
    }

    // A drag always carries the left button and is marked as dragged, whatever its distance from
    // the press.
    void dragTo (juce::Point<float> at, juce::ModifierKeys keys = {}) { target.mouseDrag (event (at, withButton (keys), 1, true)); }

    // The button flag is left out, since a release no longer holds it down; the release counts as
    // a drag when it lands away from the press, so press at (10, 10) and release at (12, 10)
    // reports a drag.
    void release (juce::Point<float> at, juce::ModifierKeys keys = {}) { target.mouseUp (event (at, keys, 1, at != downPosition)); }

    // A press and release of the right button, which opens a popup menu.
    void rightClick (juce::Point<float> at)
    {
        // The given point becomes the down position; the press carries only the right button and
        // the release no keys.
        downPosition = at;
        target.mouseDown (event (at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1, false));
        target.mouseUp (event (at, {}, 1, false));
    }

    void doubleClick (juce::Point<float> at, juce::ModifierKeys keys = {})
    {
        // The first click is a full press and release; the second press carries a click count of
        // 2, and mouseDoubleClick comes between it and the last release.
        press (at, keys, 1);
        release (at, keys);
        press (at, keys, 2);
        target.mouseDoubleClick (event (at, withButton (keys), 2, false));
        release (at, keys);
    }

private:
    static juce::ModifierKeys withButton (juce::ModifierKeys keys) { return keys.withFlags (juce::ModifierKeys::leftButtonModifier); }

    // The event time and the mouse-down time are both the current time; the target is both the
    // event's component and its originator, so positions are in its own coordinates.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys keys, int clicks, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 keys,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target,
                 &target,
                 now,
                 downPosition,
                 now,
                 clicks,
                 dragged };
    }

    juce::Component& target;
    // Stays at (0, 0) until the first press or right click.
    juce::Point<float> downPosition;
};
} // namespace testsupport
