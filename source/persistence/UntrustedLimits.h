// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bounds on untrusted XML (preset files and plug-in states from outside), shared by the
// bounded file reader, the state-block reader and the markup scan.

#include <cstddef>

namespace kestrand::untrustedXml
{
// Largest document read, in bytes.
constexpr std::size_t maxBytes = 1048576;

// Deepest element nesting accepted (a preset is 1 deep, a plug-in state 3).
constexpr int maxDepth = 32;

// Most attributes in one tag (a preset has 9). Each is compared with the tag's others.
constexpr std::size_t maxAttributesPerTag = 256;

// Most character references in one attribute value. JUCE copies a value again for every
// reference in it, so a long value full of references costs time that grows with the
// square of its length.
constexpr int maxReferencesPerValue = 256;
} // namespace kestrand::untrustedXml
