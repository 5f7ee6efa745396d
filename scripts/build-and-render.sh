#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: installs what is missing, builds every format (VST3, LV2, Standalone) and the
# console tools, copies the plug-ins into ~/.vst3 and ~/.lv2, and renders the demo phrase
# through the plug-in into out/demo.wav.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"

configure build
build build Kestrand_All kestrand-render

artefacts="$root/build/Kestrand_artefacts/Release"
mkdir -p "$root/out"
"$root/build/tools/render/kestrand-render" --demo "$root/out/demo.wav" --set mix=0.5 --set space=0.8

echo
echo "VST3:       $artefacts/VST3/Kestrand.vst3  (copied to ~/.vst3)"
echo "LV2:        $artefacts/LV2/Kestrand.lv2  (copied to ~/.lv2)"
echo "Standalone: $artefacts/Standalone/Kestrand"
echo "Demo:       $root/out/demo.wav"
