// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/BoundedFileReader.h"

#include "persistence/UntrustedLimits.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#if ! defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrand
{
namespace
{
UntrustedFile decoded (const std::vector<char>& bytes, std::size_t total)
{
    if (total > untrustedXml::maxBytes)
        return { UntrustedFile::Status::tooLarge, {} };

    return { UntrustedFile::Status::ok, juce::String::createStringFromData (bytes.data(), static_cast<int> (total)) };
}
} // namespace

#if defined(_WIN32)

// Windows: no devices or pipes behind ordinary paths; JUCE's file stream reads at most one
// byte past the limit.
UntrustedFile readUntrustedFile (const juce::File& file)
{
    using Status = UntrustedFile::Status;
    if (! file.existsAsFile())
        return { Status::notAFile, {} };

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return { Status::unreadable, {} };

    std::vector<char> bytes (untrustedXml::maxBytes + 1);
    std::size_t total = 0;
    while (total < bytes.size())
    {
        const auto count = stream.read (bytes.data() + total, static_cast<int> (bytes.size() - total));
        if (count <= 0)
            break;
        total += static_cast<std::size_t> (count);
    }
    if (stream.getStatus().failed())
        return { Status::unreadable, {} };

    return decoded (bytes, total);
}

#else

namespace
{
// Closes a file descriptor when it goes out of scope.
struct OpenFile
{
    explicit OpenFile (int descriptor) noexcept : fd (descriptor) {}
    ~OpenFile()
    {
        if (fd >= 0)
            ::close (fd);
    }
    OpenFile (const OpenFile&) = delete;
    OpenFile& operator= (const OpenFile&) = delete;

    const int fd;
};
} // namespace

UntrustedFile readUntrustedFile (const juce::File& file)
{
    using Status = UntrustedFile::Status;
    const auto path = file.getFullPathName();
    struct stat info
    {
    };

    // Checked before opening, so that a device or a pipe is never opened, and again on the
    // open descriptor, in case the path was replaced in between.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return { Status::notAFile, {} };

    const OpenFile opened { ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (opened.fd < 0)
        return { Status::unreadable, {} };
    if (::fstat (opened.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return { Status::notAFile, {} };

    // Whatever size the file claims, one byte past the limit is all that is ever read.
    std::vector<char> bytes (untrustedXml::maxBytes + 1);
    std::size_t total = 0;

    while (total < bytes.size())
    {
        const auto count = ::read (opened.fd, bytes.data() + total, bytes.size() - total);
        if (count > 0)
            total += static_cast<std::size_t> (count);
        else if (count == 0)
            break;
        else if (errno != EINTR)
            return { Status::unreadable, {} };
    }

    return decoded (bytes, total);
}

#endif

} // namespace kestrand
