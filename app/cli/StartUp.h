#pragma once

// What every way of starting wordcapture does first: load and install the
// settings (when the command needs them) and create the documents folder.
// A fault is one line on standard error naming the setting or the folder;
// the caller then exits with status 2.
enum class SettingsNeed { Required, NotNeeded };

bool prepareStart(SettingsNeed settings);
