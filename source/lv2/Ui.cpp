// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as an LV2 UI embedded in the host's window (X11). The host's UI thread becomes
// JUCE's message thread while a UI is open, and the host's idle calls pump JUCE's messages.
// The UI reaches the plug-in through the host's instance access; every value changed inside
// the plug-in (the editor's knobs, a factory sound, a bank switch, an opened preset file, a
// restored state) is written to the host's port for it, so the host's controls and automation
// follow, and the editor's gestures are the host's touches.

#include "engine/ExactlyEqual.h"
#include "lv2/Features.h"
#include "lv2/Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

namespace kestrand::lv2
{
namespace
{
// The host's scale factor among its options, or `otherwise`.
float scaleFactorFrom (const LV2_Options_Option* options, const LV2_URID_Map* map, float otherwise)
{
    if (options == nullptr || map == nullptr)
        return otherwise;
    const LV2_URID key = map->map (map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map (map->handle, LV2_ATOM__Float);
    for (auto* option = options; option->key != 0; ++option)
        if (option->key == key && option->type == atomFloat && option->size == sizeof (float) && option->value != nullptr)
            if (const float scale = *static_cast<const float*> (option->value); scale >= 0.25f && scale <= 8.0f)
                return scale;
    return otherwise;
}

// Makes the calling thread (the host's UI thread) JUCE's message thread.
void claimMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}
} // namespace

// One open editor in the host's window. It listens to each parameter, not to the processor:
// a parameter's listeners are guarded by the lock its changes are sent under, so the UI may come
// and go while run() applies ports, where the processor's list of listeners would be read on the
// audio thread while the UI thread changes it.
class Ui final : public juce::Component, private juce::AudioProcessorParameter::Listener, private juce::ComponentListener
{
public:
    // What the host offers the UI.
    struct Host
    {
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Resize* resize;
        const LV2UI_Touch* touch;
        const LV2_URID_Map* map;
    };

    Ui (Plugin& pluginToShow, void* parentWindow, const Host& hostToTell, float scale) :
        plugin (pluginToShow), host (hostToTell), scaleFactor (scale)
    {
        // One editor per instance: a second UI of the same instance is refused.
        if (plugin.processor().getActiveEditor() != nullptr)
            return;
        editor.reset (plugin.processor().createEditorIfNeeded());
        if (editor == nullptr)
            return;

        setOpaque (true);
        addAndMakeVisible (*editor);
        // As JUCE's own wrappers hand the host's scale to the editor.
        editor->setScaleFactor (scaleFactor);
        fitEditor();
        addToDesktop (0, parentWindow);
        setVisible (true);
        editor->addComponentListener (this);
        for (std::size_t row = 0; row < parameterTable.size(); ++row)
            parameter (row).addListener (this);
        plugin.uiOpened (true);
    }

    ~Ui() override
    {
        if (editor == nullptr)
            return;
        for (std::size_t row = 0; row < parameterTable.size(); ++row)
        {
            parameter (row).removeListener (this);
            plugin.holdInGesture (row, false);
        }
        plugin.uiOpened (false);
        editor->removeComponentListener (this);
        editor.reset();
    }

    bool hasEditor() const noexcept { return editor != nullptr; }

    void* window() { return getWindowHandle(); }

    // The host's idle call: JUCE's pending messages, then the host told what it missed.
    void idle()
    {
        claimMessageThread();
        // At most about a millisecond of the host's time: the messages that are waiting.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        // After the UI opens and after a state restore on another thread: every value the host
        // does not hold.
        if (const int restored = plugin.restoreCount(); restored != restoresTold || ! toldOnce)
        {
            restoresTold = restored;
            toldOnce = true;
            for (std::size_t row = 0; row < parameterTable.size(); ++row)
                tellHostIfNew (row);
        }
    }

    // What the host says its parameter ports hold.
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    {
        if (format == 0 && size == sizeof (float) && buffer != nullptr && isParameterPort (port))
        {
            hostValues[parameterRow (port)] = *static_cast<const float*> (buffer);
            hostKnows[parameterRow (port)] = true;
        }
    }

    // Options the host changes while the UI is open: a new scale factor.
    void setOptions (const LV2_Options_Option* options)
    {
        const float scale = scaleFactorFrom (options, host.map, scaleFactor);
        if (editor != nullptr && ! kestrand::exactlyEqual (scale, scaleFactor))
        {
            scaleFactor = scale;
            editor->setScaleFactor (scaleFactor);
            fitEditor();
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    // Writes a parameter's value to the host's port unless the host holds it already: the port
    // as run() last saw it, or as the host last said, means that value.
    void tellHostIfNew (std::size_t row)
    {
        const float value = plugin.processor().parameters.getRawParameterValue (parameterTable[row].id)->load();
        if (plugin.portHolds (row, value) || (hostKnows[row] && kestrand::exactlyEqual (plugin.heldFor (row, hostValues[row]), value)))
            return;
        hostValues[row] = value;
        hostKnows[row] = true;
        host.write (host.controller, parameterPort (row), sizeof (float), 0, &value);
    }

    // The parameter's row, for the processor's parameter indices (table order).
    static bool isRow (int parameterIndex)
    {
        return parameterIndex >= 0 && static_cast<std::size_t> (parameterIndex) < parameterTable.size();
    }

    juce::AudioProcessorParameter& parameter (std::size_t row) const
    {
        return *plugin.processor().parameters.getParameter (parameterTable[row].id);
    }

    // Told by a parameter whenever it changes: inside the plug-in, or from its port (which the
    // port then holds). On another thread, the change is run() applying a port (the host holds
    // it) or a restore there, which idle() tells.
    void parameterValueChanged (int parameterIndex, float) override
    {
        if (isRow (parameterIndex) && juce::MessageManager::getInstance()->isThisTheMessageThread())
            tellHostIfNew (static_cast<std::size_t> (parameterIndex));
    }

    void parameterGestureChanged (int parameterIndex, bool starting) override { touch (parameterIndex, starting); }

    void touch (int parameterIndex, bool grabbed)
    {
        if (! isRow (parameterIndex) || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        const auto row = static_cast<std::size_t> (parameterIndex);
        plugin.holdInGesture (row, grabbed);
        if (host.touch != nullptr)
            host.touch->touch (host.touch->handle, parameterPort (row), grabbed);
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitEditor();
    }

    // This window takes the editor's size as shown (with the host's scale), and asks the host
    // for it.
    void fitEditor()
    {
        const auto size = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (size.getWidth(), size.getHeight());
        if (host.resize != nullptr)
            host.resize->ui_resize (host.resize->handle, size.getWidth(), size.getHeight());
    }

    Plugin& plugin;
    const Host host;
    float scaleFactor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::array<float, parameterCount> hostValues {};
    std::array<bool, parameterCount> hostKnows {};
    int restoresTold = 0;
    bool toldOnce = false;
};

namespace
{
Ui& ui (LV2UI_Handle handle)
{
    return *static_cast<Ui*> (handle);
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = featureData<Plugin> (features, LV2_INSTANCE_ACCESS_URI);
    auto* parent = featureData<void> (features, LV2_UI__parent);
    if (plugin == nullptr || parent == nullptr || write == nullptr || widget == nullptr)
        return nullptr;

    claimMessageThread();
    const Ui::Host host { write, controller, featureData<const LV2UI_Resize> (features, LV2_UI__resize),
                          featureData<const LV2UI_Touch> (features, LV2_UI__touch),
                          featureData<const LV2_URID_Map> (features, LV2_URID__map) };
    const float scale = scaleFactorFrom (featureData<const LV2_Options_Option> (features, LV2_OPTIONS__options), host.map, 1.0f);
    auto opened = std::make_unique<Ui> (*plugin, parent, host, scale);
    if (! opened->hasEditor())
        return nullptr;
    *widget = opened->window();
    return opened.release();
}

const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle handle)
                                           {
                                               ui (handle).idle();
                                               return 0;
                                           } };

// The host's scale factor may change while the UI is open; it is the one option read.
const LV2_Options_Interface optionsInterface { [] (LV2_Handle, LV2_Options_Option*) -> uint32_t { return LV2_OPTIONS_ERR_UNKNOWN; },
                                               [] (LV2_Handle handle, const LV2_Options_Option* options) -> uint32_t
                                               {
                                                   ui (handle).setOptions (options);
                                                   return LV2_OPTIONS_SUCCESS;
                                               } };

// The UI's descriptor, under the URI the description gives it.
const LV2UI_Descriptor& descriptor()
{
    static const std::string uri = std::string (KESTRAND_LV2_URI) + uiSuffix;
    static const LV2UI_Descriptor described { uri.c_str(), instantiate,
                                              [] (LV2UI_Handle handle)
                                              {
                                                  claimMessageThread();
                                                  delete static_cast<Ui*> (handle);
                                              },
                                              [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
                                              { ui (handle).portEvent (port, size, format, buffer); },
                                              [] (const char* extension) -> const void*
                                              {
                                                  if (std::strcmp (extension, LV2_UI__idleInterface) == 0)
                                                      return &idleInterface;
                                                  if (std::strcmp (extension, LV2_OPTIONS__interface) == 0)
                                                      return &optionsInterface;
                                                  return nullptr;
                                              } };
    return described;
}
} // namespace
} // namespace kestrand::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &kestrand::lv2::descriptor() : nullptr;
}
