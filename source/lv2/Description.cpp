// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Description.h"

#include "lv2/Ports.h"

#include <array>
#include <charconv>
#include <sstream>
#include <string_view>

namespace kestrand::lv2
{
namespace
{
// The prefix declarations that dspTtl writes right after its @base line. The trailing blank line
// separates them from the port groups that follow.
constexpr const char* prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The shortest text that reads back as the same float (a Turtle integer or decimal).
std::string number (float value)
{
    // std::to_chars with no format or precision writes the shortest text that reads back to the
    // same float. Thirty-two characters leave room for any float. For example, 700.0f gives "700",
    // -30.0f gives "-30" and 0.65f gives "0.65".
    std::array<char, 32> text {};
    const auto end = std::to_chars (text.data(), text.data() + text.size(), value).ptr;
    std::string result (text.data(), end);
    return result;
}

// The LV2 unit of a parameter's plain value, or nothing for a plain fraction.
std::string_view unitOf (const ParameterRow& row)
{
    // The match is exact and case-sensitive. Only "ms" and "dB" map to an LV2 unit, so any other
    // text, empty included, gives an empty view and parameterPortText writes no units:unit line.
    const std::string_view unit = row.unit;
    if (unit == "ms")
        return "units:ms";
    if (unit == "dB")
        return "units:db";
    return {};
}

// Kept as text because each field is written straight into lv2:minorVersion and lv2:microVersion.
// Each field stays "0" when the version does not split.
struct Version
{
    std::string minor = "0";
    std::string micro = "0";
};

Version versionOf (const std::string& text)
{
    Version version;
    const auto firstDot = text.find ('.');
    const auto secondDot = firstDot == std::string::npos ? std::string::npos : text.find ('.', firstDot + 1);
    if (secondDot != std::string::npos)
    {
        version.minor = text.substr (firstDot + 1, secondDot - firstDot - 1);
        version.micro = text.substr (secondDot + 1);
    }
    return version;
}

// Writes one anonymous port node and no separator; dspTtl puts " , " between nodes. The direction
// picks both the port class and the group (<#in> or <#out>), and `side` is the pg designation,
// left or right.
void audioPort (std::ostringstream& out, std::uint32_t index, bool input, const char* symbol, const char* name, const char* side)
{
    out << "[\n\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
        << "\t\tlv2:name \"" << name << "\" ;\n"
        << "\t\tpg:group <#" << (input ? "in" : "out") << "> ;\n"
        << "\t\tlv2:designation pg:" << side << " ;\n\t]";
}

// The index comes from parameterPort, and the symbol, name, default and range come from the table
// row. This keeps the text in step with the ports Plugin::connect and applyPorts read.
void parameterPortText (std::ostringstream& out, std::size_t rowIndex)
{
    const auto& row = parameterTable[rowIndex];
    out << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << parameterPort (rowIndex) << " ;\n"
        << "\t\tlv2:symbol \"" << row.id << "\" ;\n"
        << "\t\tlv2:name \"" << row.name << "\" ;\n"
        << "\t\tlv2:default " << number (row.defaultValue) << " ;\n"
        << "\t\tlv2:minimum " << number (row.minimum) << " ;\n"
        << "\t\tlv2:maximum " << number (row.maximum) << " ;\n";
    // Every row is marked for the host's self-automation controller. Switch rows are also marked
    // lv2:toggled.
    out << "\t\tlv2:portProperty <" << automateController << ">" << (row.isSwitch ? " , lv2:toggled" : "") << " ;\n";
    if (const auto unit = unitOf (row); ! unit.empty())
        out << "\t\tunits:unit " << unit << " ;\n";
    out << "\t]";
}

// A host-designated switch, lv2:enabled or lv2:freeWheeling. It is fixed to 0..1, may be left
// unconnected and is hidden from generic UIs. Plugin::run treats a value above 0 as on.
void switchPort (std::ostringstream& out, std::uint32_t index, const char* designation, const char* symbol, const char* name,
                 float defaultValue)
{
    out << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:designation lv2:" << designation << " ;\n"
        << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
        << "\t\tlv2:name \"" << name << "\" ;\n"
        << "\t\tlv2:default " << number (defaultValue) << " ;\n"
        << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n\t]";
}

void readingPort (std::ostringstream& out, std::uint32_t index, const char* symbol, const char* name, bool decibels)
{
    out << "[\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
        << "\t\tlv2:name \"" << name << "\" ;\n";
    if (decibels)
        out << "\t\tlv2:default " << number (levelFloorDb) << " ;\n"
            << "\t\tlv2:minimum " << number (levelFloorDb) << " ;\n"
            << "\t\tlv2:maximum " << number (levelCeilingDb) << " ;\n"
            << "\t\tunits:unit units:db ;\n";
    else
        out << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t\tunits:unit units:coef ;\n";
    out << "\t\tlv2:portProperty lv2:connectionOptional ;\n\t]";
}
} // namespace

// Declares two subjects that share one binary: the plug-in, with its description in dsp.ttl, and
// the X11 UI at the plug-in URI plus uiSuffix, with its description in ui.ttl.
std::string manifestTtl (const Identity& identity)
{
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << identity.uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << identity.binary << "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
        << "<" << identity.uri << uiSuffix << ">\n\ta ui:X11UI ;\n\tlv2:binary <" << identity.binary << "> ;\n\trdfs:seeAlso <ui.ttl> .\n";
    return out.str();
}

// The @base set to the plug-in URI makes <#in> and <#out> resolve under that URI.
std::string dspTtl (const Identity& identity)
{
    const auto version = versionOf (identity.version);
    std::ostringstream out;
    out << "@base <" << identity.uri << "> .\n" << prefixes;

    // Declares the stereo input and output groups. The output group names the input group as its
    // source.
    out << "<#in>\n\ta pg:InputGroup , pg:StereoGroup ;\n\tlv2:name \"Input\" ;\n\tlv2:symbol \"in\" .\n\n"
        << "<#out>\n\ta pg:OutputGroup , pg:StereoGroup ;\n\tlv2:name \"Output\" ;\n\tlv2:symbol \"out\" ;\n"
        << "\tpg:source <#in> .\n\n";

    out << "<" << identity.uri << ">\n"
        << "\ta lv2:Plugin , lv2:ReverbPlugin ;\n"
        << "\tdoap:name \"" << identity.name << "\" ;\n"
        << "\trdfs:comment \"" << identity.description << "\" ;\n"
        << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name \"" << identity.author << "\" ;\n\t\tfoaf:homepage <"
        << identity.homepage << "> ;\n\t] ;\n"
        << "\tdoap:release [\n\t\tdoap:revision \"" << identity.version << "\" ;\n\t] ;\n"
        << "\tlv2:minorVersion " << version.minor << " ;\n"
        << "\tlv2:microVersion " << version.micro << " ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , <" << automateCanWrite << "> ;\n"
        << "\topts:supportedOption bufs:nominalBlockLength , bufs:maxBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui <" << identity.uri << uiSuffix << "> ;\n"
        << "\tpg:mainInput <#in> ;\n"
        << "\tpg:mainOutput <#out> ;\n"
        << "\tlv2:port ";

    // The order of the nodes in the text does not set any port's number. Each lv2:index comes from
    // the port layout's constants, the same ones Plugin::connect switches on.
    audioPort (out, audioInLeft, true, "audio_in_1", "Input Left", "left");
    out << " , ";
    audioPort (out, audioInRight, true, "audio_in_2", "Input Right", "right");
    out << " , ";
    audioPort (out, audioOutLeft, false, "audio_out_1", "Output Left", "left");
    out << " , ";
    audioPort (out, audioOutRight, false, "audio_out_2", "Output Right", "right");
    // Writes one control port per parameter-table row, each prefixed by the separator because the
    // audio ports already come before it.
    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        out << " , ";
        parameterPortText (out, row);
    }
    out << " , ";
    switchPort (out, enabled, "enabled", "enabled", "Enabled", 1.0f);
    out << " , ";
    switchPort (out, freeWheeling, "freeWheeling", "freeWheeling", "Free Wheeling", 0.0f);
    // Always reports zero latency: the range is 0..0, and Plugin::publishReadings writes 0 to this
    // port on every run.
    out << " , [\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << latency << " ;\n"
        << "\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:symbol \"latency\" ;\n"
        << "\t\tlv2:name \"Latency\" ;\n"
        << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 0 ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
        << "\t\tunits:unit units:frame ;\n\t]";
    out << " , ";
    readingPort (out, inputLevel, "input_level", "Input level", true);
    out << " , ";
    readingPort (out, openness, "openness", "Openness", false);
    out << " , ";
    readingPort (out, reverbLevel, "reverb_level", "Reverb level", true);
    // The atom sequence Plugin::reportChanges fills with self-automation finalize messages while
    // no UI is open.
    out << " , [\n\t\ta lv2:OutputPort , atom:AtomPort ;\n"
        << "\t\tlv2:index " << notify << " ;\n"
        << "\t\tlv2:symbol \"notify\" ;\n"
        << "\t\tlv2:name \"Notify\" ;\n"
        << "\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tatom:supports <" << automateControl << "> ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional ;\n\t]";
    // A single period ends the plug-in subject; all port nodes above are objects of the one
    // lv2:port predicate, joined by commas.
    out << " .\n";
    return out.str();
}

// Describes the UI subject only; its type and binary are already in the manifest. The UI requires
// the idle interface, a parent window and instance access, and offers a scale-factor option.
std::string uiTtl (const Identity& identity)
{
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
        << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
        << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n"
        << "<" << identity.uri << uiSuffix << ">\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , urid:map , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n";
    return out.str();
}
} // namespace kestrand::lv2
