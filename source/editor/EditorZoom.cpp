// SPDX-License-Identifier: GPL-3.0-or-later
// The scale the window is shown at: the host's scale times the user's zoom, fitted to the
// screen, applied as the editor's transform; and the zoom menu on the background.

#include "editor/PluginEditor.h"

#include "editor/Words.h"
#include "editor/ZoomSetting.h"

namespace
{
// The area of the screen the editor is on, or, before it is on one, of the main screen; nothing
// where there is no screen at all.
std::optional<juce::Rectangle<int>> screenAreaOf (const juce::Component& editor)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display =
        editor.getPeer() != nullptr ? displays.getDisplayForRect (editor.getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;
    return display->userArea;
}
} // namespace

void KestrandEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    showAtScale();
}

void KestrandEditor::setZoom (int percent)
{
    if (! kestrand::zoom::isStep (percent))
        return;
    zoomPercent = percent;
    kestrand::zoom::rememberIn (kestrand::zoom::settingsFile(), percent);
    showAtScale();
}

void KestrandEditor::parentHierarchyChanged()
{
    showAtScale();
}

// The framework's own scale factor is the transform the wrappers size their windows by; it is
// given the product, so neither the host's scale nor the zoom replaces the other.
void KestrandEditor::showAtScale()
{
    scaleShown = kestrand::zoom::shownScale (hostScale, zoomPercent, screenAreaOf (*this));
    juce::AudioProcessorEditor::setScaleFactor (scaleShown);
}

// The menu opens inside the window (so that it is drawn at the window's scale) at the place of
// the click. Without any screen (a window drawn off screen) there is nowhere to open it.
void KestrandEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    const auto at = event.getScreenPosition();
    zoomMenu().showMenuAsync (
        juce::PopupMenu::Options().withParentComponent (this).withTargetScreenArea ({ at.x, at.y, 1, 1 }).withDeletionCheck (*this));
}

juce::PopupMenu KestrandEditor::zoomMenu()
{
    namespace words = kestrand::words::zoomMenu;

    juce::PopupMenu menu;
    menu.addSectionHeader (words::heading);
    for (const auto step : kestrand::zoom::steps)
        menu.addItem (juce::String (step) + words::percentSuffix, true, step == zoomPercent,
                      [editor = juce::Component::SafePointer<KestrandEditor> (this), step]
                      {
                          if (editor != nullptr)
                              editor->setZoom (step);
                      });
    return menu;
}
