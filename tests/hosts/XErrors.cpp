// SPDX-License-Identifier: GPL-3.0-or-later
#include <X11/Xlib.h>

#include <cstdio>

// A host's toolkit keeps an X error from ending the process (GTK traps them, JUCE installs a
// handler); Xlib's default handler exits. The plug-ins loaded here carry JUCE copies of their
// own, and each puts back, when it shuts down, whichever handler it found when it started, which
// can be Xlib's default even after the host's JUCE installed its own. Installed before any of
// them, this one is what they find and put back: it reports the error and carries on, as a
// host does.
namespace
{
int reportXError (Display*, XErrorEvent* error)
{
    std::fprintf (stderr, "X error %d (request %d) on resource 0x%lx, ignored as a host does\n", static_cast<int> (error->error_code),
                  static_cast<int> (error->request_code), error->resourceid);
    return 0;
}

[[maybe_unused]] const auto installed = XSetErrorHandler (reportXError);
} // namespace
