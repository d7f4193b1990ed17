#pragma once
// Short sounds: played once, in the background, never waited for.
#include <QString>

namespace platform {

// Starts playing the WAV file at path and returns at once; a sound still playing is stopped
// first. Nothing is played, and nothing fails, when the file is missing or there is no audio
// output. In a test run (DUNMAR_MESSAGE_LOG set) "<pid>\tsound\t<file name>" is written to the
// message log as well. True when the sound was handed to an audio output.
bool playSound(const QString& path);

} // namespace platform
