// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 UI as a plain C host opens it (jalv and Ardour do it through suil): the bundle's UI
// descriptor with the host's instance access, a parent X window, the idle interface, the
// host's scale through the options, and the host's functions for port writes and resizing.
// It opens and closes as often as the host likes while audio runs, takes the host's scale,
// and writes to the host's ports what changes inside the plug-in and nothing else.

#include "Lv2Host.h"
#include "lv2/Ports.h"
#include "testsupport/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would change the headers above.
#include <X11/Xlib.h>

namespace
{
using namespace kestrand;
using lv2test::Instance;

// The host's side of one UI at a time: its window, its features and what the UI asked of it.
class UiHost
{
public:
    explicit UiHost (const lv2test::UridMap& urids) : map (urids.map())
    {
        display = XOpenDisplay (nullptr);
        if (display != nullptr)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 100, 100, 0, 0, 0);
            XMapWindow (display, window);
            XFlush (display);
        }
        library = dlopen ((lv2test::bundlePath() + "/libKestrand.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
            if (auto* entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")))
                descriptor = entry (0);
    }

    ~UiHost()
    {
        close();
        if (library != nullptr)
            dlclose (library);
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    UiHost (const UiHost&) = delete;
    UiHost& operator= (const UiHost&) = delete;

    bool ready() const { return display != nullptr && descriptor != nullptr; }

    // Opens the UI of `plugin` in the host's window, at the host's scale.
    bool open (LilvInstance* plugin, float scale)
    {
        close();
        hostScale = scale;
        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (plugin) };
        const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window) };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature mapFeature { LV2_URID__map, const_cast<LV2_URID_Map*> (&map) };
        const auto options = scaleOptions();
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options.data()) };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] = { &instanceAccess, &parent, &resizeFeature, &mapFeature, &optionsFeature, &idleFeature, nullptr };

        LV2UI_Widget widget = nullptr;
        handle =
            descriptor->instantiate (descriptor, KESTRAND_LV2_URI, lv2test::bundlePath().c_str(), &UiHost::write, this, &widget, features);
        return handle != nullptr && widget != nullptr;
    }

    void close()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        handle = nullptr;
    }

    // The host's idle calls for a while, as its event loop makes them.
    void idle (int milliseconds)
    {
        const auto* interface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        ASSERT_NE (interface, nullptr);
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
             std::chrono::steady_clock::now() < until;)
        {
            interface->idle (handle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // The host tells the UI what one of its ports holds.
    void tell (std::uint32_t port, float value) { descriptor->port_event (handle, port, sizeof (float), 0, &value); }

    // The host's scale changes while the UI is open.
    void setScale (float scale)
    {
        const auto* interface = static_cast<const LV2_Options_Interface*> (descriptor->extension_data (LV2_OPTIONS__interface));
        ASSERT_NE (interface, nullptr);
        hostScale = scale;
        interface->set (handle, scaleOptions().data());
    }

    std::map<std::uint32_t, float> writes; // port -> the last value the UI wrote
    std::pair<int, int> requestedSize;

private:
    std::array<LV2_Options_Option, 2> scaleOptions() const
    {
        return { LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_UI__scaleFactor), sizeof (float),
                                      map.map (map.handle, LV2_ATOM__Float), &hostScale },
                 LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    }

    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        if (protocol == 0 && size == sizeof (float))
            static_cast<UiHost*> (controller)->writes[port] = *static_cast<const float*> (buffer);
    }

    static int resized (LV2UI_Feature_Handle host, int width, int height)
    {
        static_cast<UiHost*> (host)->requestedSize = { width, height };
        return 0;
    }

    const LV2_URID_Map& map;
    Display* display = nullptr;
    Window window = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Resize resize { this, &UiHost::resized };
    float hostScale = 1.0f;
};

std::string describe (const std::map<std::uint32_t, float>& writes)
{
    std::string text;
    for (const auto& [port, value] : writes)
        text += ": port " + std::to_string (port) + " = " + std::to_string (value);
    return text;
}

class Lv2Ui : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr);
        ASSERT_NE (plugin.instance, nullptr);
        ASSERT_TRUE (host.ready()) << "no X display, or no UI in the bundle";
    }

    void play()
    {
        std::vector<float> left (256, 0.0f), right (256, 0.0f);
        plugin.run (left, right, 0, 256);
    }

    lv2test::UridMap urids;
    lv2test::World world { lv2test::bundlePath() };
    Instance plugin { world, urids };
    UiHost host { urids };
};
} // namespace

TEST_F (Lv2Ui, OpensAndClosesAsOftenAsTheHostLikesWhileAudioRuns)
{
    std::atomic<bool> stop { false };
    std::atomic<long> allocations { 0 };
    std::thread audio (
        [&]
        {
            const auto code = testsupport::loadedLibraryCode (lv2test::bundlePath().c_str());
            std::vector<float> left (256, 0.1f), right (256, 0.0f);
            for (int block = 0; ! stop.load(); ++block)
            {
                plugin.set (parameterIds::mix, block % 2 == 0 ? 0.25f : 0.75f); // the editor follows the port
                const testsupport::ScopedAllocationCounter counter (code);
                plugin.run (left, right, 0, 256);
                allocations.fetch_add (counter.allocations());
            }
        });

    for (int round = 0; round < 12; ++round)
    {
        ASSERT_TRUE (host.open (plugin.instance, 1.0f)) << "round " << round;
        EXPECT_EQ (host.requestedSize, std::pair (1080, 720)) << "round " << round;
        host.idle (60);
        host.close();
    }

    stop.store (true);
    audio.join();
    EXPECT_EQ (allocations.load(), 0) << "run() allocated with the UI open";
}

TEST_F (Lv2Ui, TakesTheHostsScale)
{
    ASSERT_TRUE (host.open (plugin.instance, 2.0f));
    EXPECT_EQ (host.requestedSize, std::pair (2160, 1440)) << "at the host's scale when it opened";
    host.idle (30);
    host.setScale (1.5f);
    EXPECT_EQ (host.requestedSize, std::pair (1620, 1080)) << "at the scale the host changed to";
}

// What the host holds is not written back, nor what the host sets; what changes inside the
// plug-in is (here a restored state, the earlier LV2's, whose values the ports do not hold),
// and while the UI is open the notify port says nothing.
TEST_F (Lv2Ui, WritesToTheHostsPortsWhatChangesInsideThePluginAndNothingElse)
{
    ASSERT_TRUE (host.open (plugin.instance, 1.0f));
    for (std::size_t row = 0; row < parameterTable.size(); ++row)
        host.tell (lv2::parameterPort (row), plugin.controls[row]);
    host.idle (50);
    EXPECT_TRUE (host.writes.empty()) << "the UI wrote values the host holds" << describe (host.writes);

    plugin.set (parameterIds::mix, 0.8f);
    play();
    host.tell (lv2::parameterPort (static_cast<std::size_t> (findParameter (parameterIds::mix) - parameterTable.data())), 0.8f);
    host.idle (50);
    EXPECT_TRUE (host.writes.empty()) << "the UI wrote back a value the host set" << describe (host.writes);

    const auto fixture = juce::File (KESTRAND_LV2_FIXTURE).getChildFile ("state.ttl");
    LilvState* state =
        lilv_state_new_from_file (world.get(), const_cast<LV2_URID_Map*> (&urids.map()), nullptr, fixture.getFullPathName().toRawUTF8());
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state, plugin.instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free (state);
    host.idle (50);
    play();

    std::map<std::uint32_t, float> expected;
    for (const auto& [row, value] : lv2test::oldSessionValues())
        if (value != plugin.controls[row])
            expected[lv2::parameterPort (row)] = value;
    ASSERT_FALSE (expected.empty());
    EXPECT_EQ (host.writes, expected) << "the UI did not write exactly the restored values the host's ports do not hold";
    EXPECT_TRUE (plugin.reports().empty()) << "the notify port reported values while the UI was open";
}
