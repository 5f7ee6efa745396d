// SPDX-License-Identifier: GPL-3.0-or-later
// The Standalone on a virtual display, used with the mouse as a user uses it: the zoom menu on
// the window's background, the window at 150 % with every kind of control working at its
// scaled place, and a second window opening at the zoom the first one chose. Every wait ends as
// soon as what it waits for shows; the limits are generous, since a loaded machine (a parallel
// test run, a build beside it) may take seconds to open a menu or a list.

#include "VirtualDisplay.h"
#include "editor/Layout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace displaytest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace layout = kestrand::layout;
using layout::Box;
using layout::Control;
using layout::editorHeight;
using layout::editorWidth;

// Where a control sits in the editor's own 1080 x 720 layout.
constexpr Box boxOf (Control control)
{
    return layout::lookUp (layout::rectangles, control);
}

// A knob without the text box under it: where a drag turns it.
constexpr Box dialOf (Control knob, layout::TextBoxSize textBox)
{
    const auto box = boxOf (knob);
    return { box.x, box.y, box.width, box.height - textBox.height };
}

// Both bank buttons, which show together which bank is live.
constexpr Box banks { boxOf (Control::bankAButton).x, boxOf (Control::bankAButton).y,
                      boxOf (Control::bankBButton).x + boxOf (Control::bankBButton).width - boxOf (Control::bankAButton).x,
                      boxOf (Control::bankAButton).height };

// A home folder of the test's own, removed afterwards, so the Standalone's settings and the
// remembered zoom start empty and stay apart from the user's.
struct TemporaryHome
{
    fs::path folder;

    TemporaryHome()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrand-display-test-XXXXXX").string();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
    }
    ~TemporaryHome()
    {
        std::error_code ignored;
        fs::remove_all (folder, ignored);
    }
};

// The Standalone started on the display with the test's home; its output goes to a log in that
// home.
class Standalone
{
public:
    Standalone (const VirtualDisplay& display, const fs::path& home, const std::string& logName)
    {
        const std::string variables[] { "DISPLAY=" + display.name(), "HOME=" + home.string(),
                                        "XDG_CONFIG_HOME=" + (home / ".config").string() };
        std::vector<std::string> environment (std::begin (variables), std::end (variables));
        for (auto** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);
            if (entry.rfind ("DISPLAY=", 0) != 0 && entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0)
                environment.push_back (entry);
        }
        std::vector<char*> pointers;
        for (auto& entry : environment)
            pointers.push_back (entry.data());
        pointers.push_back (nullptr);

        const auto log = (home / logName).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        const char* arguments[] { KESTRAND_STANDALONE, nullptr };
        if (posix_spawn (&process, KESTRAND_STANDALONE, &actions, nullptr, const_cast<char**> (arguments), pointers.data()) != 0)
            process = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Standalone()
    {
        if (process > 0)
        {
            ::kill (process, SIGKILL);
            ::waitpid (process, nullptr, 0);
        }
    }

    bool started() const noexcept { return process > 0; }

    // Quits as a terminal's Ctrl-C does; true when the program ended by itself with status 0.
    bool quit()
    {
        ::kill (process, SIGINT);
        int status = 0;
        const auto ended = VirtualDisplay::waitFor ([&] { return ::waitpid (process, &status, WNOHANG) == process; }, 10s);
        if (! ended)
            return false;
        process = -1;
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

private:
    pid_t process = -1;
};

// Where the editor lies in the Standalone's window: the window's frame and title bar (and the
// note that the input is muted) stay as they are, the editor below them grows with the zoom.
struct WindowLayout
{
    int side = 0; // the frame's width on the left, right and bottom
    int top = 0;  // the frame, title bar and note above the editor

    // Measured on a window that shows the editor at 100 %.
    static WindowLayout of (Area window)
    {
        return { (window.width - editorWidth) / 2, window.height - editorHeight - (window.width - editorWidth) / 2 };
    }

    Area editorIn (Area window) const { return { window.x + side, window.y + top, window.width - 2 * side, window.height - top - side }; }
};

// The zoom's five menu rows after its heading, found as the area a right-click changed.
constexpr int menuRows = 6;
constexpr int row150 = 4;

struct StandaloneOnADisplay : testing::Test
{
    VirtualDisplay display { 2560, 1600 };
    TemporaryHome home;

    // What a Standalone wrote to its log.
    std::string logOf (const std::string& name) const
    {
        std::ifstream log (home.folder / name);
        return { std::istreambuf_iterator<char> (log), std::istreambuf_iterator<char>() };
    }

    // The one window titled Kestrand that is not `other`, once it is on the screen.
    std::optional<WindowId> windowOtherThan (std::optional<WindowId> other)
    {
        std::optional<WindowId> found;
        VirtualDisplay::waitFor (
            [&]
            {
                for (const auto window : display.windows())
                    if (window != other && display.titleOf (window) == "Kestrand" && display.areaOf (window).width >= editorWidth * 3 / 4)
                        found = window;
                return found.has_value();
            },
            30s);
        return found;
    }
};

TEST_F (StandaloneOnADisplay, ChoosingOneHundredFiftyPercentGivesA1620By1080WindowWhoseControlsWorkAndTheNextWindowOpensSo)
{
    ASSERT_TRUE (display.ok()) << "no virtual display (Xvfb with the XTEST extension)";
    ASSERT_FALSE (home.folder.empty());

    Standalone first (display, home.folder, "first.log");
    ASSERT_TRUE (first.started());
    const auto window = windowOtherThan (std::nullopt);
    ASSERT_TRUE (window.has_value()) << "the Standalone's window did not appear; it wrote:\n" << logOf ("first.log");
    display.focus (*window);
    VirtualDisplay::pause (1s); // its first paint

    const auto opened = display.areaOf (*window);
    const auto layout = WindowLayout::of (opened);
    ASSERT_EQ (layout.editorIn (opened).width, editorWidth) << "a new window at 100 %";
    ASSERT_EQ (layout.editorIn (opened).height, editorHeight);

    // A point of the editor's layout on the screen, at the zoom the window shows.
    const auto onScreen = [&] (double x, double y, double zoom)
    {
        const auto editor = layout.editorIn (display.areaOf (*window));
        return std::pair { editor.x + static_cast<int> (x * zoom), editor.y + static_cast<int> (y * zoom) };
    };

    // Waits for `condition` with the pointer resting by a point of the layout (at a zoom), moved
    // a pixel back and forth at each look as a user's hand moves: on a loaded machine JUCE 7 may
    // leave X events queued (a click, a resize) until further input reaches it.
    const auto waitWithThePointerAt = [&] (double x, double y, double zoom, auto&& condition, std::chrono::milliseconds limit)
    {
        int step = 0;
        return VirtualDisplay::waitFor (
            [&]
            {
                const auto [pointerX, pointerY] = onScreen (x, y, zoom);
                display.moveTo (pointerX + (++step % 2), pointerY);
                return condition();
            },
            limit);
    };

    // The zoom menu: a right-click on the background, then 150 % in its fifth row. The menu
    // opens at the click, so it is what changed just below and right of it (the display may
    // move meanwhile), once two looks agree.
    const auto background = onScreen (150, 250, 1.0);
    const auto beforeMenu = display.picture (*window);
    display.click (background.first, background.second, 3);
    const Area nearTheClick { background.first - opened.x - 8, background.second - opened.y - 8, 160, 240 };
    std::optional<Area> menu, lastLook;
    waitWithThePointerAt (
        20, 700, 1.0,
        [&]
        {
            const auto look = changedArea (beforeMenu, display.picture (*window), nearTheClick);
            if (look.has_value() && look == lastLook && look->height >= menuRows * 15)
                menu = look;
            lastLook = look;
            return menu.has_value();
        },
        20s);
    ASSERT_TRUE (menu.has_value()) << "no menu after a right-click on the background";
    display.click (opened.x + menu->x + menu->width / 2, opened.y + menu->y + (2 * row150 + 1) * menu->height / (2 * menuRows));

    const auto zoomed = waitWithThePointerAt (
        150, 250, 1.0, [&] { return layout.editorIn (display.areaOf (*window)).width == 1620; }, 20s);
    const auto editor = layout.editorIn (display.areaOf (*window));
    ASSERT_TRUE (zoomed) << "the editor is " << editor.width << " x " << editor.height << " after choosing 150 %";
    EXPECT_EQ (editor.height, 1080);
    EXPECT_TRUE (std::ifstream (home.folder / ".config/Kestrand/editor.settings").good()) << "the zoom was not remembered";

    // The window is painted in full at its new size: the editor's bottom right corner is no
    // longer the black of a window just grown.
    const auto paintedInFull = waitWithThePointerAt (
        150, 250, 1.5,
        [&]
        {
            const auto picture = display.picture (*window);
            const auto inside = layout.editorIn ({ 0, 0, picture.width, picture.height });
            return picture.at (inside.x + inside.width - 2, inside.y + inside.height - 2) != 0;
        },
        20s);
    ASSERT_TRUE (paintedInFull) << "the window at 150 % is not painted in full";
    VirtualDisplay::pause (500ms);

    // Every kind of control at its place at 150 %: each action must change the picture of what
    // it acts on. The sound list comes first and the switches last: with BYPASS or lock mix on,
    // no factory sound matches and the list shows "custom settings" whatever is chosen. (The
    // save and open buttons start the system's file dialog, which this display does not have;
    // the sensitivity label does nothing.)
    const auto zoom = 1.5;
    const auto away = onScreen (150, 250, zoom); // the background, where nothing shows a tooltip
    const auto inWindow = [&] (Box box)
    {
        const auto area = display.areaOf (*window);
        const auto inside = layout.editorIn ({ 0, 0, area.width, area.height });
        return Area { inside.x + static_cast<int> (box.x * zoom), inside.y + static_cast<int> (box.y * zoom),
                      static_cast<int> (box.width * zoom), static_cast<int> (box.height * zoom) };
    };
    const auto soundList = boxOf (Control::presetBox);

    // Whether a part of the window comes to look different from a picture taken before.
    const auto answers = [&] (const Picture& before, Box part)
    {
        return waitWithThePointerAt (
            150, 250, zoom, [&] { return changedPixels (before, display.picture (*window), inWindow (part)) > 30; }, 10s);
    };

    // The sound list: its list opens where a click on it lands, and a sound chosen there shows.
    const auto beforeList = display.picture (*window);
    const auto list = onScreen (soundList.x + soundList.width / 2.0, soundList.y + soundList.height / 2.0, zoom);
    display.click (list.first, list.second);
    std::optional<Area> popup;
    waitWithThePointerAt (
        150, 250, zoom,
        [&]
        {
            for (const auto candidate : display.windows())
                if (const auto area = display.areaOf (candidate); candidate != *window && area.height > 300)
                    popup = area;
            return popup.has_value();
        },
        15s);
    ASSERT_TRUE (popup.has_value()) << "the sound list did not open";
    VirtualDisplay::pause (500ms);                                                  // its first paint
    display.click (popup->x + popup->width / 2, popup->y + popup->height * 5 / 40); // the third of twenty sounds
    display.moveTo (away.first, away.second);
    EXPECT_TRUE (answers (beforeList, soundList)) << "the sound chosen does not show";

    enum class Action
    {
        click,
        dragUp
    };
    struct Case
    {
        const char* control;
        Box at; // where the pointer acts, in the layout
        Action action;
        Box changes; // what must look different afterwards
    };
    const Case cases[] {
        { ">", boxOf (Control::nextButton), Action::click, soundList },
        { "<", boxOf (Control::previousButton), Action::click, soundList },
        { "bank b", boxOf (Control::bankBButton), Action::click, banks },
        { "copy", boxOf (Control::copyButton), Action::click, layout::painted::messageBox },
        { "bank a", boxOf (Control::bankAButton), Action::click, banks },
        { "breathing knob", dialOf (Control::breathingKnob, layout::largeKnobTextBox), Action::dragUp, boxOf (Control::breathingKnob) },
        { "space knob", dialOf (Control::spaceKnob, layout::largeKnobTextBox), Action::dragUp, boxOf (Control::spaceKnob) },
        { "bloom knob", dialOf (Control::bloomKnob, layout::largeKnobTextBox), Action::dragUp, boxOf (Control::bloomKnob) },
        { "warmth knob", dialOf (Control::warmthKnob, layout::largeKnobTextBox), Action::dragUp, boxOf (Control::warmthKnob) },
        { "mix knob", dialOf (Control::mixKnob, layout::largeKnobTextBox), Action::dragUp, boxOf (Control::mixKnob) },
        { "sensitivity knob", dialOf (Control::sensitivityKnob, layout::sensitivityTextBox), Action::dragUp,
          boxOf (Control::sensitivityKnob) },
        { "output trim knob", dialOf (Control::outputKnob, layout::outputTextBox), Action::dragUp, boxOf (Control::outputKnob) },
        { "BYPASS", boxOf (Control::bypassButton), Action::click, boxOf (Control::bypassButton) },
        { "lock mix", boxOf (Control::mixLockButton), Action::click, boxOf (Control::mixLockButton) },
    };
    for (const auto& c : cases)
    {
        const auto before = display.picture (*window);
        const auto [x, y] = onScreen (c.at.x + c.at.width / 2.0, c.at.y + c.at.height / 2.0, zoom);
        if (c.action == Action::click)
            display.click (x, y);
        else
            display.drag (x, y, x, y - 60);
        display.moveTo (away.first, away.second);
        EXPECT_TRUE (answers (before, c.changes)) << c.control << " did not answer at 150 %";
    }

    // A second window, opened while the first is still open, takes the remembered zoom.
    Standalone second (display, home.folder, "second.log");
    ASSERT_TRUE (second.started());
    const auto secondWindow = windowOtherThan (*window);
    ASSERT_TRUE (secondWindow.has_value()) << "the second window did not appear; it wrote:\n" << logOf ("second.log");
    waitWithThePointerAt (
        150, 250, zoom, [&] { return layout.editorIn (display.areaOf (*secondWindow)).width == 1620; }, 20s);
    const auto secondEditor = layout.editorIn (display.areaOf (*secondWindow));
    EXPECT_EQ (secondEditor.width, 1620) << "the second window does not open at 150 %";
    EXPECT_EQ (secondEditor.height, 1080);

    EXPECT_TRUE (second.quit()) << "the second Standalone did not quit cleanly";
    EXPECT_TRUE (first.quit()) << "the first Standalone did not quit cleanly";
}
} // namespace
