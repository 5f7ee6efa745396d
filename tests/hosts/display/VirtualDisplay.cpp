// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// Runs an Xvfb server of the test's own and works it through Xlib and the XTEST extension. The
// constructor tries display numbers in order, skipping any with a lock file or socket, spawns Xvfb
// there and polls until a connection opens or the server exits. Every other method uses the
// connection and server pid it keeps, and the destructor releases both. Each faked input event is
// synced and followed by a pause so the program under test can react. picture copies pixels into a
// Picture, and changedPixels and changedArea compare two of them without needing a display.
extern char** environ;

namespace displaytest
{
namespace
{
// Display numbers tried from first to last, 110 in all; the scan stops at the first that connects.
constexpr int firstDisplay = 90;
constexpr int lastDisplay = 199;
constexpr auto serverStartLimit = std::chrono::seconds (10);

// ":93" for display 93.
std::string nameOf (int display)
{
    // For example, 93 gives ":93".
    return std::string (":").append (std::to_string (display));
}

bool exists (const std::string& path)
{
    struct stat status
    {
    };
    // Any successful stat counts as present, whatever kind of file the path is.
    return ::stat (path.c_str(), &status) == 0;
}

// Starts Xvfb on one display, its output thrown away; -1 when it could not be started.
pid_t startServer (int display, const std::string& screen)
{
    const auto name = nameOf (display);
    // -nolisten tcp keeps the server on its local socket, and -noreset keeps it from resetting
    // when its last client disconnects.
    const char* arguments[] { KESTRAND_XVFB, name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Both output streams go to /dev/null so the server's messages stay out of the test's output.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t server = -1;
    const auto started = posix_spawn (&server, KESTRAND_XVFB, &actions, nullptr, const_cast<char**> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawn returns 0 on success; any error number becomes -1 instead of a pid.
    return started == 0 ? server : -1;
}

bool hasEnded (pid_t process)
{
    int status = 0;
    // WNOHANG keeps this from blocking; when it returns the pid, the child has also been reaped.
    return ::waitpid (process, &status, WNOHANG) == process;
}
} // namespace

int changedPixels (const Picture& before, const Picture& after, Area area)
{
    int changed = 0;
    // The bounds clip to both pictures, so pictures of different sizes are compared only where
    // they overlap: with an area from x 100, 60 wide, and a 150-wide picture, x stops at 149.
    for (int y = std::max (0, area.y); y < std::min ({ area.y + area.height, before.height, after.height }); ++y)
        for (int x = std::max (0, area.x); x < std::min ({ area.x + area.width, before.width, after.width }); ++x)
            changed += before.at (x, y) != after.at (x, y) ? 1 : 0;
    return changed;
}

std::optional<Area> changedArea (const Picture& before, const Picture& after, Area within)
{
    if (before.width != after.width || before.height != after.height)
        return std::nullopt;

    // The bounds start inverted, so right still at -1 after the scan means no pixel differed.
    int left = before.width, top = before.height, right = -1, bottom = -1;
    for (int y = std::max (0, within.y); y < std::min (within.y + within.height, before.height); ++y)
        for (int x = std::max (0, within.x); x < std::min (within.x + within.width, before.width); ++x)
            if (before.at (x, y) != after.at (x, y))
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    // Inclusive bounds become sizes: changes at x 10 and x 12 give a width of 3.
    return Area { left, top, right - left + 1, bottom - top + 1 };
}

VirtualDisplay::VirtualDisplay (int width, int height)
{
    // For example, 2560 x 1600 gives "2560x1600x24", a 24-bit screen.
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    for (int display = firstDisplay; display <= lastDisplay && connection == nullptr; ++display)
    {
        const auto name = nameOf (display);
        const auto number = std::to_string (display);
        // A lock file or socket means another server holds the number, so it is skipped before
        // anything is spawned.
        if (exists (std::string ("/tmp/.X").append (number).append ("-lock")) || exists (std::string ("/tmp/.X11-unix/X").append (number)))
            continue;

        server = startServer (display, screen);
        // The constructor gives up at the first failed spawn rather than trying the next number,
        // leaving ok() false.
        if (server < 0)
            return;

        // The server is up once it takes a connection; one that ended lost the display to another.
        const auto connected = waitFor (
            [&]
            {
                // An ended server also stops the wait, so a lost display costs no time; the check
                // after the wait tells the two outcomes apart.
                if (hasEnded (server))
                    return true;
                connection = XOpenDisplay (name.c_str());
                return connection != nullptr;
            },
            serverStartLimit);
        if (connected && connection != nullptr)
        {
            displayName = name;
            int event = 0, error = 0, major = 0, minor = 0;
            // Without XTEST no input can be faked, so the connection is dropped and ok() reports
            // false; the server stays for the destructor to stop.
            if (! XTestQueryExtension (connection, &event, &error, &major, &minor))
            {
                XCloseDisplay (connection);
                connection = nullptr;
            }
            return;
        }

        ::kill (server, SIGKILL);
        ::waitpid (server, nullptr, 0);
        // Reset so the destructor never signals the killed and reaped process; the loop then tries
        // the next number.
        server = -1;
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (connection != nullptr)
        XCloseDisplay (connection);
    if (server > 0)
    {
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
    }
}

std::vector<WindowId> VirtualDisplay::windows()
{
    std::vector<WindowId> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are listed: the top-level windows, since no window manager
    // reparents them here.
    if (XQueryTree (connection, DefaultRootWindow (connection), &root, &parent, &children, &count) == 0)
        return found;

    for (unsigned int i = 0; i < count; ++i)
        if (XWindowAttributes attributes {};
            XGetWindowAttributes (connection, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            found.push_back (children[i]);
    // XQueryTree allocates the list, so it is freed here after each entry has been checked.
    if (children != nullptr)
        XFree (children);
    return found;
}

// The window's name as it was set, whatever its encoding (the framework sets it as UTF-8, which
// XFetchName does not read).
std::string VirtualDisplay::titleOf (WindowId window)
{
    XTextProperty name {};
    if (XGetWMName (connection, window, &name) == 0 || name.value == nullptr)
        return {};
    // The property's bytes are taken as they are, with no conversion, so a UTF-8 title comes
    // through unchanged.
    std::string title (reinterpret_cast<const char*> (name.value), name.nitems);
    XFree (name.value);
    return title;
}

Area VirtualDisplay::areaOf (WindowId window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (connection, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent; translating the window's origin to
    // the root gives screen coordinates.
    XTranslateCoordinates (connection, window, DefaultRootWindow (connection), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void VirtualDisplay::focus (WindowId window)
{
    XSetInputFocus (connection, window, RevertToParent, CurrentTime);
    XSync (connection, False);
    pause (std::chrono::milliseconds (100));
}

Picture VirtualDisplay::picture (WindowId window)
{
    // Syncing first makes the server handle earlier requests before the size and pixels are read.
    XSync (connection, False);
    const auto area = areaOf (window);
    Picture picture { area.width, area.height, {} };
    auto* image = XGetImage (connection, window, 0, 0, static_cast<unsigned int> (area.width), static_cast<unsigned int> (area.height),
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    picture.pixels.reserve (static_cast<std::size_t> (area.width * area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            picture.pixels.push_back (static_cast<std::uint32_t> (XGetPixel (image, x, y) & 0xffffff));
    XDestroyImage (image);
    return picture;
}

void VirtualDisplay::moveTo (int x, int y)
{
    // A screen of -1 means the current screen.
    XTestFakeMotionEvent (connection, -1, x, y, CurrentTime);
    XSync (connection, False);
    pause (std::chrono::milliseconds (150));
}

void VirtualDisplay::button (unsigned int which, bool down)
{
    // No pause here: click and drag decide how long to wait around each press and release.
    XTestFakeButtonEvent (connection, which, down ? True : False, CurrentTime);
    XSync (connection, False);
}

// The button stays down a moment, as under a finger: a menu shown by the press takes its
// release as a choice only after that.
void VirtualDisplay::click (int x, int y, unsigned int which)
{
    moveTo (x, y);
    button (which, true);
    pause (std::chrono::milliseconds (300));
    button (which, false);
    pause (std::chrono::milliseconds (100));
}

void VirtualDisplay::drag (int fromX, int fromY, int toX, int toY)
{
    constexpr int steps = 8;
    moveTo (fromX, fromY);
    button (1, true);
    for (int step = 1; step <= steps; ++step)
    {
        // Integer steps: from y 500 to 440, step 1 lands at 500 + (-60 * 1) / 8 = 493, and step 8
        // exactly at 440.
        XTestFakeMotionEvent (connection, -1, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps, CurrentTime);
        XSync (connection, False);
        pause (std::chrono::milliseconds (30));
    }
    button (1, false);
    pause (std::chrono::milliseconds (100));
}

void VirtualDisplay::pause (std::chrono::milliseconds time)
{
    // Static, so waitFor can call it without an instance.
    std::this_thread::sleep_for (time);
}

} // namespace displaytest
