// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Command-line pieces that kestrand-render and kestrand-snapshot share: numbers, parameter
// settings given as ID=VALUE, and factory sounds given by name or index.

#include "parameters/ParameterTable.h"

#include <string>

namespace kestrand::arguments
{

// One --set: a parameter from the table and a plain value already checked against its range.
struct ParameterSetting
{
    const ParameterRow* parameter = nullptr;
    float value = 0.0f;
};

// A number as the usage and the messages show it ("%g").
std::string number (double value);

// A whole argument read as a finite decimal number; nothing more, nothing less.
bool readNumber (const std::string& text, double& result);

// What a parameter takes, for the usage and the messages ("from 0 to 1", "0 or 1 (...)").
std::string rangeText (const ParameterRow& parameter);

// Reads the value of one --set, ID=VALUE; returns the one-line refusal, or nothing when the
// setting is valid.
std::string readSetting (const std::string& value, ParameterSetting& setting);

// The factory sound a name (any letter case) or an index names, or -1.
int findPreset (const std::string& nameOrIndex);

} // namespace kestrand::arguments
