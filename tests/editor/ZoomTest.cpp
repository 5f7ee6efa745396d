// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size on screen: the host's scale times the user's zoom, fitted to the screen;
// the zoom menu on the background; the remembered zoom and what an unreadable settings file
// gives.

#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"
#include "testsupport/EditorInspector.h"
#include "testsupport/MessageQueue.h"
#include "testsupport/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
using kestrand::layout::Control;
namespace zoom = kestrand::zoom;

TEST (Zoom, TheWindowIsShownAtTheHostsScaleTimesTheZoomFittedToTheScreen)
{
    // An empty optional means no screen is known, so only the host's scale and the zoom decide the
    // result.
    const std::optional<juce::Rectangle<int>> noScreen;
    const juce::Rectangle<int> fullHd { 1920, 1080 }, laptop { 1366, 768 };
    struct Case
    {
        const char* story;
        float hostScale;
        int zoom;
        std::optional<juce::Rectangle<int>> screen;
        float expected;
    };
    // Worked cases: 1.1 × 1.5 = 1.65 falls to 1.625, thirteen eighths. On full HD the screen
    // allows min(1920/1080, 1080/720) = 1.5. On the laptop min(1.265, 1.067) falls to 1.0. At 2560
    // × 1600 the limit is min(2.370, 2.222), so 4.0 becomes 2.125, since 2.25 is too large. A 100
    // × 100 screen allows 0.09, which is raised to the 0.25 floor. A zero, negative, NaN, infinite
    // or 1000 host scale counts as 1, and 300 is no step, so it counts as 100 %.
    const Case cases[] {
        { "as laid out", 1.0f, 100, noScreen, 1.0f },
        { "150 % on a plain screen", 1.0f, 150, fullHd, 1.5f },
        { "a host at 2 and 75 %", 2.0f, 75, noScreen, 1.5f },
        { "a host at 2 and 200 %", 2.0f, 200, noScreen, 4.0f },
        { "a host at 1.75 and 150 %", 1.75f, 150, noScreen, 2.625f },
        { "a host at 1.1 and 150 %: down to a whole eighth", 1.1f, 150, noScreen, 1.625f },
        { "200 % on a full HD screen: as high as the screen", 1.0f, 200, fullHd, 1.5f },
        { "125 % on a laptop: down to the eighth that fits", 1.0f, 125, laptop, 1.0f },
        { "200 % at a host scale of 2 on a 2560 x 1600 screen", 2.0f, 200, juce::Rectangle<int> (2560, 1600), 2.125f },
        { "an empty screen limits nothing", 1.0f, 150, juce::Rectangle<int>(), 1.5f },
        { "a screen too small for anything: a quarter at least", 1.0f, 100, juce::Rectangle<int> (100, 100), 0.25f },
        { "a zoom that is no step counts as 100 %", 1.0f, 300, noScreen, 1.0f },
        { "no host scale: zero", 0.0f, 125, noScreen, 1.25f },
        { "no host scale: negative", -2.0f, 125, noScreen, 1.25f },
        { "no host scale: not a number", std::nanf (""), 125, noScreen, 1.25f },
        { "no host scale: infinite", INFINITY, 125, noScreen, 1.25f },
        { "no host scale: absurd", 1000.0f, 125, noScreen, 1.25f },
    };

    for (const auto& c : cases)
    {
        const auto scale = zoom::shownScale (c.hostScale, c.zoom, c.screen);
        EXPECT_FLOAT_EQ (scale, c.expected) << c.story;

        // The layout is 1080 × 720, and both sides divide by 8 (135 and 90), so any whole eighth
        // gives whole pixels. For example, 2.625 gives 2835 × 1890; the check fails if a scale is
        // not rounded to an eighth.
        const auto width = 1080.0f * scale, height = 720.0f * scale;
        EXPECT_FLOAT_EQ (width, std::round (width)) << c.story << ": a whole number of pixels wide";
        EXPECT_FLOAT_EQ (height, std::round (height)) << c.story << ": a whole number of pixels high";
    }
}

// Points $XDG_CONFIG_HOME at a fresh folder, so that the editor's settings file is the test's
// own, and puts everything back afterwards.
struct OwnSettings : testing::Test
{
    // A fresh Uuid in the folder name keeps each run's settings apart from earlier runs and from
    // the user's real configuration.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrand-zoom-test-" + juce::Uuid().toString());
    // Read when the fixture is built, before SetUp changes the variable. The pointer is only
    // tested against null, and the value is restored from the copy in savedValue.
    const char* const savedConfigHome = std::getenv ("XDG_CONFIG_HOME");
    const std::string savedValue = savedConfigHome != nullptr ? savedConfigHome : "";

    void SetUp() override
    {
        // If the folder cannot be made, the test stops here rather than write into the user's real
        // configuration folder.
        ASSERT_TRUE (folder.createDirectory());
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (savedConfigHome != nullptr)
            ::setenv ("XDG_CONFIG_HOME", savedValue.c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        // Deleting the folder removes the settings file and any link, pipe or folder the tests
        // left in its place.
        folder.deleteRecursively();
    }
};

using ZoomSetting = OwnSettings;

TEST_F (ZoomSetting, EveryStepRoundTripsThroughTheUsersSettingsFile)
{
    const auto file = zoom::settingsFile();
    // The file sits under $XDG_CONFIG_HOME, so the fixture's folder decides where it is.
    EXPECT_EQ (file, folder.getChildFile ("Kestrand/editor.settings"));
    // A file that does not exist yet reads as the standard 100 %.
    EXPECT_EQ (zoom::rememberedIn (file), 100) << "nothing remembered yet";

    // Each step is written and read back in turn; the last step, 200, is the one left in the file.
    for (const auto step : zoom::steps)
    {
        ASSERT_TRUE (zoom::rememberIn (file, step));
        EXPECT_EQ (zoom::rememberedIn (file), step);
    }
    // The format is checked directly: a JUCE properties file holding the last step, 200.
    EXPECT_TRUE (file.loadFileAsString().contains ("<VALUE name=\"zoom\" val=\"200\"/>")) << "a JUCE properties file";

    // A value that is not a step is refused, and the false result comes with the file left
    // unchanged at 200.
    EXPECT_FALSE (zoom::rememberIn (file, 300)) << "only steps are kept";
    EXPECT_EQ (zoom::rememberedIn (file), 200);
}

TEST_F (ZoomSetting, AnUnreadableFileGivesTheStandardZoomAndIsReplacedByTheNextChoice)
{
    const auto file = zoom::settingsFile();
    const auto properties = [] (const juce::String& inside) { return "<?xml version=\"1.0\"?>\n<PROPERTIES>" + inside + "</PROPERTIES>"; };
    // 100 000 unclosed tags, for the deep-nesting case.
    const auto nested = juce::String::repeatedString ("<a>", 100000);

    struct Case
    {
        const char* story;
        juce::String text;
    };
    // The entity, /dev/zero and nesting cases only pass if rememberedIn returns at all: an
    // expanding, endless or recursive reader would hang or crash the run instead of giving 100.
    const Case cases[] {
        { "empty", {} },
        { "not XML", "zoom=150" },
        { "cut off", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"zoom\" val=\"150\"" },
        { "another document", "<KestrandPreset zoom=\"150\"/>" },
        { "a value that is no step", properties ("<VALUE name=\"zoom\" val=\"300\"/>") },
        { "a fraction", properties ("<VALUE name=\"zoom\" val=\"150.5\"/>") },
        { "a number too large for any type", properties ("<VALUE name=\"zoom\" val=\"1e999\"/>") },
        { "a number and more", properties ("<VALUE name=\"zoom\" val=\"150 %\"/>") },
        { "entities that expand without end", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;"
                                              "&a;&a;&a;&a;&a;\">]><PROPERTIES><VALUE name=\"zoom\" val=\"&b;\"/></PROPERTIES>" },
        { "an external entity that never ends", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY z SYSTEM \"/dev/zero\">]>"
                                                "<PROPERTIES><VALUE name=\"zoom\" val=\"&z;\"/></PROPERTIES>" },
        { "nesting deep enough to overflow a parser's stack", "<PROPERTIES>" + nested },
        { "larger than any settings file", properties (juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", 50000)) },
    };

    for (const auto& c : cases)
    {
        // Recreated on every pass because the fresh settings folder has no Kestrand subfolder at
        // first.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (zoom::rememberedIn (file), 100) << c.story;

        // Writing over an unreadable file has to succeed, so one bad file never keeps a later
        // choice from being saved.
        EXPECT_TRUE (zoom::rememberIn (file, 150)) << c.story;
        EXPECT_EQ (zoom::rememberedIn (file), 150) << c.story << ": replaced by the next choice";
        // Deleted so that the next case starts from its own text, not from the 150 written here.
        ASSERT_TRUE (file.deleteFile());
    }

    // What is not a file at all: a link to a device that never ends, a named pipe nobody writes
    // to, a folder.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
    // Reading through the link must stop instead of reading /dev/zero without end.
    EXPECT_EQ (zoom::rememberedIn (file), 100) << "a link to /dev/zero";
    EXPECT_TRUE (zoom::rememberIn (file, 125));
    // The link is replaced by a real file holding 125.
    EXPECT_EQ (zoom::rememberedIn (file), 125) << "the link was replaced by a file";
    // The target survives, so writing replaced the link itself rather than writing through it.
    EXPECT_TRUE (juce::File ("/dev/zero").exists());

    ASSERT_TRUE (file.deleteFile());
    // Opening a pipe with no writer can block, so this expects rememberedIn to give 100 without
    // waiting for data.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (zoom::rememberedIn (file), 100) << "a named pipe";
    EXPECT_TRUE (zoom::rememberIn (file, 75));
    EXPECT_EQ (zoom::rememberedIn (file), 75);

    ASSERT_TRUE (file.deleteFile());
    // A folder with a child in it, so that deleting it in order to write a file fails.
    ASSERT_TRUE (file.getChildFile ("inside").createDirectory());
    EXPECT_EQ (zoom::rememberedIn (file), 100) << "a folder";
    // Refused, and the folder and its contents are left as they were.
    EXPECT_FALSE (zoom::rememberIn (file, 75)) << "a folder with something in it is not replaced";
    EXPECT_TRUE (file.getChildFile ("inside").isDirectory());
}

// An editor opened in a host's window: the host's own component holds it, sized to contain it
// as the plug-in wrappers size their windows.
struct EditorZoom : OwnSettings
{
    KestrandProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    juce::Component host;

    // Throws std::bad_cast if the processor's editor is not a KestrandEditor.
    KestrandEditor& editor() { return dynamic_cast<KestrandEditor&> (*window); }

    void open()
    {
        // The fixture owns the editor it is given and puts it inside the host component.
        window.reset (processor.createEditorIfNeeded());
        host.addAndMakeVisible (*window);
        host.setVisible (true);
        fitHost();
    }

    // Sizes the host to the editor's transformed area, the way plug-in wrappers fit their windows.
    void fitHost() { host.setSize (onScreen().getWidth(), onScreen().getHeight()); }

    // The editor's area in the host's window.
    juce::Rectangle<int> onScreen() { return host.getLocalArea (window.get(), window->getLocalBounds()); }

    // The window is taken out of the host before it is destroyed, so the host never points at a
    // deleted child.
    void TearDown() override
    {
        if (window != nullptr)
            host.removeChildComponent (window.get());
        window.reset();
        // Queued messages run while the settings folder and environment still exist, before
        // OwnSettings::TearDown removes them.
        testsupport::deliverPendingMessages();
        OwnSettings::TearDown();
    }
};

// How much the main screen lets a window of the editor's shape grow, if there is a screen.
float largestScaleTheScreenTakes()
{
    // userArea is the part of the display that windows may use. For example, a 1920 × 1040 area
    // gives min(1.78, 1.44) = 1.44.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        display != nullptr && ! display->userArea.isEmpty())
        return std::min (static_cast<float> (display->userArea.getWidth()) / 1080.0f,
                         static_cast<float> (display->userArea.getHeight()) / 720.0f);
    // With no display, nothing limits the scale, so every case in the tests checks the exact size.
    return INFINITY;
}

TEST_F (EditorZoom, TheWindowOnScreenIsTheHostsScaleTimesTheZoomWhileTheEditorStays1080By720)
{
    // A new window starts at 100 %, since OwnSettings gives it an empty settings folder.
    open();
    EXPECT_EQ (editor().zoom(), 100);
    EXPECT_EQ (onScreen(), juce::Rectangle<int> (1080, 720)) << "a new window at 100 %";

    for (const auto hostScale : { 1.0f, 2.0f })
        for (const auto step : zoom::steps)
        {
            editor().setScaleFactor (hostScale);
            editor().setZoom (step);
            // For example, a host scale of 2 at 150 % gives 3.0, which is expected as 3240 × 2160
            // if the screen allows it.
            const auto expected = hostScale * static_cast<float> (step) / 100.0f;
            const auto story = "host scale " + juce::String (hostScale) + " at " + juce::String (step) + " %";

            // A scale larger than the screen allows cannot be checked exactly; only the fit is
            // checked.
            if (expected <= largestScaleTheScreenTakes())
            {
                EXPECT_EQ (onScreen(), juce::Rectangle<int> (juce::roundToInt (1080.0f * expected), juce::roundToInt (720.0f * expected)))
                    << story;
            }
            else
            {
                EXPECT_LE (editor().shownScale(), largestScaleTheScreenTakes()) << story << ": fitted to the screen";
            }

            // The zoom acts through the editor's transform, so its own bounds and its controls'
            // layout positions never change.
            EXPECT_EQ (editor().getLocalBounds(), juce::Rectangle<int> (1080, 720)) << story;
            EXPECT_EQ (editor().control (Control::breathingKnob).getBounds(), juce::Rectangle<int> (416, 310, 248, 253)) << story;
            EXPECT_FALSE (editor().isResizable()) << story;
        }

    // A wrapper that rounds its window's size back through the scale may hand the editor a
    // pixel more; the editor keeps its own size.
    editor().setBounds (0, 0, 1081, 721);
    // A 1081 × 721 request is answered by the editor keeping 1080 × 720.
    EXPECT_EQ (editor().getLocalBounds(), juce::Rectangle<int> (1080, 720));

    editor().setScaleFactor (2.0f);
    editor().setZoom (150);
    editor().setScaleFactor (1.0f);
    EXPECT_EQ (editor().zoom(), 150) << "the host's scale leaves the zoom alone";
    editor().setZoom (75);
    editor().setScaleFactor (2.0f);
    // The host scale of 2 times 75 % gives 1.5, so each setting stays separate.
    EXPECT_FLOAT_EQ (editor().shownScale(), 1.5f) << "and the zoom leaves the host's scale alone";
}

TEST_F (EditorZoom, AClickAtAControlsScaledPlaceReachesThatControl)
{
    open();
    for (const auto step : zoom::steps)
    {
        // The host does not resize itself, so it is fitted again after each zoom change.
        editor().setZoom (step);
        fitHost();
        const auto scale = editor().shownScale();

        for (const auto& row : kestrand::layout::rectangles)
        {
            auto& control = editor().control (row.control);
            // The editor sits at the host's origin, so layout coordinates times the scale are host
            // coordinates. For example, the breathing knob's centre (540, 436) at 150 % is (810,
            // 654).
            const auto centre = control.getBounds().getCentre().toFloat() * scale;
            auto* found = host.getComponentAt (centre);
            // A hit on a child inside the control, such as part of a knob, also counts as reaching
            // it.
            EXPECT_TRUE (found == &control || control.isParentOf (found))
                << step << " %: the click at " << centre.toString() << " reached " << (found != nullptr ? found->getTitle() : "nothing")
                << " instead of " << control.getTitle();
        }

        // The click itself, where the host delivers it.
        const auto clickAt = [this, scale] (Control which, auto&& action)
        {
            auto& control = editor().control (which);
            const auto inHost = control.getBounds().getCentre().toFloat() * scale;
            auto* target = host.getComponentAt (inHost);
            ASSERT_NE (target, nullptr);
            testsupport::SyntheticMouse mouse { *target };
            // The mouse acts on the component found at that spot, with the host point turned into
            // that component's own coordinates.
            action (mouse, target->getLocalPoint (&host, inHost));
        };

        const auto bypassBefore = processor.parameters.getRawParameterValue ("bypass")->load();
        clickAt (Control::bypassButton,
                 [] (testsupport::SyntheticMouse& mouse, juce::Point<float> at)
                 {
                     mouse.press (at);
                     mouse.release (at);
                 });
        // Any change of the raw bypass value shows that the press and release reached the button.
        EXPECT_NE (processor.parameters.getRawParameterValue ("bypass")->load(), bypassBefore) << step << " %: BYPASS was clicked";

        // Mix is moved away first so that the reset to 0.3 can be seen.
        processor.setParameter ("mix", 0.9f);
        clickAt (Control::mixKnob, [] (testsupport::SyntheticMouse& mouse, juce::Point<float> at) { mouse.doubleClick (at); });
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 0.3f) << step << " %: the mix knob was reset";
    }
}

// The zoom menu's items: text and ticked state.
std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
{
    // The iterator walks only the menu's top level, giving each item's text and tick.
    std::vector<std::pair<juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        items.emplace_back (item.getItem().text, item.getItem().isTicked);
    return items;
}

// Chooses a menu item as a click on it does.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    // Items without an action, such as the "zoom" heading, are skipped even if their text matches.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (item.getItem().text == text && item.getItem().action != nullptr)
            item.getItem().action();
}

TEST_F (EditorZoom, TheMenuOffersTheZoomsAndTheChoiceIsRememberedForNewWindows)
{
    open();
    // The heading comes first, then the five steps, with 100 % ticked in a new window.
    const std::vector<std::pair<juce::String, bool>> expected { { "zoom", false },  { "75 %", false },  { "100 %", true },
                                                                { "125 %", false }, { "150 %", false }, { "200 %", false } };
    EXPECT_EQ (itemsOf (editor().zoomMenu()), expected);

    choose (editor().zoomMenu(), "150 %");
    EXPECT_EQ (editor().zoom(), 150);
    fitHost();
    if (1.5f <= largestScaleTheScreenTakes())
    {
        // 1.5 × 1080 = 1620 and 1.5 × 720 = 1080.
        EXPECT_EQ (onScreen(), juce::Rectangle<int> (1620, 1080));
    }
    // Index 4 is 150 %, because index 0 is the heading.
    EXPECT_TRUE (itemsOf (editor().zoomMenu())[4].second) << "150 % ticked";
    // Choosing from the menu also writes the choice to the settings file.
    EXPECT_EQ (zoom::rememberedIn (zoom::settingsFile()), 150);

    host.removeChildComponent (window.get());
    window.reset();
    // The new window reads the remembered zoom when it opens.
    open();
    EXPECT_EQ (editor().zoom(), 150) << "a new window opens at the remembered zoom";

    // Drawn off screen there is no screen to open a menu on; a right-click does nothing then.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        testsupport::SyntheticMouse { editor() }.rightClick ({ 540.0f, 320.0f });
        // 19 children means the right-click left the editor's components as they were.
        EXPECT_EQ (editor().getNumChildComponents(), 19) << "the controls and the tooltip window, no menu";
    }
}

// The zoom changes how the window reaches the screen, never what it shows: drawn at 100 %, a
// zoomed window is the 100 % window pixel for pixel.
TEST_F (EditorZoom, AZoomedWindowDrawsTheSamePictureAt100Percent)
{
    open();
    // A snapshot at scale 1.0 draws the editor at its layout size, whatever transform it has.
    const auto asLaidOut = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
    editor().setScaleFactor (2.0f);
    editor().setZoom (150);
    const auto zoomed = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);

    int differing = 0;
    // Every one of the 1080 × 720 pixels is compared, so even a one-pixel drawing difference
    // caused by the zoom is counted.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1080; ++x)
            differing += asLaidOut.getPixelAt (x, y) != zoomed.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
} // namespace
