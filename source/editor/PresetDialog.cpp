// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetDialog.h"

#include "editor/PluginEditor.h"
#include "editor/Words.h"

namespace dialog = kestrand::words::dialog;

namespace
{
constexpr int saveFlags =
    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
} // namespace

namespace kestrand::presetdialog
{

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (dialog::presetFolderName);
}

juce::String outcome (KestrandProcessor& processor, const juce::File& chosen, bool save, const juce::String& currentMessage)
{
    if (chosen == juce::File())
        return currentMessage;

    if (save && ! chosen.hasFileExtension (dialog::extension))
        return dialog::wrongExtension;

    const auto result = save ? processor.savePresetFile (chosen) : processor.loadPresetFile (chosen);
    if (result.failed())
        return result.getErrorMessage();

    return (save ? dialog::savedPrefix : dialog::openedPrefix) + chosen.getFileNameWithoutExtension();
}

} // namespace kestrand::presetdialog

// The platform's own dialog, shown without blocking. Its callback may find the editor gone; it
// never destroys the chooser it was called by, but queues the release on the message thread.
void KestrandEditor::chooseFile (bool save)
{
    if (chooser != nullptr)
        return;

    // Created on first use; if that fails the dialog opens all the same and the user chooses.
    const auto folder = kestrand::presetdialog::presetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();

    chooser = std::make_unique<juce::FileChooser> (save ? dialog::saveTitle : dialog::openTitle,
                                                   save ? folder.getChildFile (dialog::proposedFileName) : folder, dialog::filePattern,
                                                   true, false, nullptr);

    chooser->launchAsync (save ? saveFlags : openFlags,
                          [editor = SafePointer<KestrandEditor> (this), save] (const juce::FileChooser& closed)
                          {
                              if (editor == nullptr)
                                  return;

                              editor->message =
                                  kestrand::presetdialog::outcome (editor->processorRef, closed.getResult(), save, editor->message);
                              editor->repaint();

                              juce::MessageManager::callAsync (
                                  [owner = editor]
                                  {
                                      if (owner != nullptr)
                                          owner->chooser.reset();
                                  });
                          });
}
