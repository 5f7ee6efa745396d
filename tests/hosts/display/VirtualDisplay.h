// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A virtual X display (Xvfb) of the test's own, and what a user does on it: find a program's
// window, look at its pixels, move the pointer, click and drag (through the XTEST extension, as
// if with the real mouse). No toolkit is involved, so the program under test gets the events a
// desktop would send it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay; // Xlib's connection, kept out of this header with the macros Xlib defines

namespace displaytest
{

// A window of the X server (Xlib's Window).
using WindowId = unsigned long;

// A rectangle on the screen, in its pixels.
struct Area
{
    int x = 0, y = 0, width = 0, height = 0;

    bool operator== (const Area&) const = default;
};

// The pixels of a window at one moment, 0xRRGGBB each, row by row.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at (int x, int y) const { return pixels[static_cast<std::size_t> (y * width + x)]; }
};

// How many pixels of `area` (in the pictures' own pixels) differ between two pictures of a
// window; pixels outside either picture count as unchanged.
int changedPixels (const Picture& before, const Picture& after, Area area);

// The smallest area holding every pixel within `within` that differs between two pictures of
// the same size.
std::optional<Area> changedArea (const Picture& before, const Picture& after, Area within);

class VirtualDisplay
{
public:
    // Starts Xvfb with one screen of this size on the first free display from :90 on (never :0,
    // which programs started without $DISPLAY would reach) and connects to it. Check ok().
    VirtualDisplay (int width, int height);
    ~VirtualDisplay();

    bool ok() const noexcept { return connection != nullptr; }

    // ":93", as $DISPLAY names it.
    const std::string& name() const noexcept { return displayName; }

    // The mapped top-level windows, in the order the server lists them, and their titles.
    std::vector<WindowId> windows();
    std::string titleOf (WindowId window);

    // A window's area on the screen.
    Area areaOf (WindowId window);

    // Waits until `condition` holds, checking every 50 ms; false after `limit`.
    template <typename Condition>
    static bool waitFor (Condition&& condition, std::chrono::milliseconds limit)
    {
        for (auto waited = std::chrono::milliseconds (0); waited < limit; waited += std::chrono::milliseconds (50))
        {
            if (condition())
                return true;
            pause (std::chrono::milliseconds (50));
        }
        return condition();
    }

    // Gives a window the keyboard focus, as a desktop's window manager does when the window is
    // clicked or opened (this display has none): a program's menus close when it has no focus.
    void focus (WindowId window);

    // The window's pixels as they are on the screen now.
    Picture picture (WindowId window);

    // The pointer moved to a point of the screen; a button (1 left, 3 right) pressed there and
    // held, then released; a drag from one point to another with the left button.
    void moveTo (int x, int y);
    void click (int x, int y, unsigned int button = 1);
    void drag (int fromX, int fromY, int toX, int toY);

    static void pause (std::chrono::milliseconds time);

private:
    void button (unsigned int button, bool down);

    pid_t server = -1;
    std::string displayName;
    _XDisplay* connection = nullptr;
};

} // namespace displaytest
