// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <clap/ext/params.h>

// The CLAP parameter extension that hosts are handed: the wrapper's own, with two things the
// wrapper does not do. Bypass is flagged as the host's bypass parameter, and every value's text,
// both ways, is the editor's (kestrand::parameterText) rather than the parameter's plain number.
namespace kestrand::clapformat
{

// The extension standing in for the wrapper's (nullptr for nullptr).
const clap_plugin_params* parameterExtension (const clap_plugin_params* wrappersExtension);

} // namespace kestrand::clapformat
