# SPDX-License-Identifier: GPL-3.0-or-later
# Run after JUCE's helper has written the LV2 bundle's description: declares the plug-in a
# reverb (lv2:ReverbPlugin), which JUCE's description leaves as a plain lv2:Plugin, so that hosts
# file it with the reverbs.
#
#     cmake -DDESCRIPTION=<bundle>/dsp.ttl -DURI=<plug-in URI> -P Lv2PluginClass.cmake

file(READ "${DESCRIPTION}" text)
set(statement "<${URI}> a <http://lv2plug.in/ns/lv2core#ReverbPlugin> .")
string(FIND "${text}" "${statement}" found)
if(found EQUAL -1)
    file(APPEND "${DESCRIPTION}" "\n${statement}\n")
endif()
