#include "PluginProcessor.h"

// Placeholder until the full state format lands: the parameter tree alone.
void KestrandProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void KestrandProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes); xml != nullptr && xml->hasTagName ("Kestrand"))
    {
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
        resetPending = true;
    }
}
