#pragma once

#include "messages/MsgButtons.h"

#include <functional>

// The sound a message makes as it shows: the desktop sound theme's sound of its icon
// («dialog-error», «dialog-warning», «dialog-information», «dialog-question»), or the plain
// beep where the theme has none or nothing can play it.
struct TMessageSound {
    // Plays a sound of the theme by its event name; false when none played.
    std::function<bool(const char* eventId)> PlayThemeSound;
    std::function<void()> Beep;

    TMessageSound(); // the desktop's sound service and the toolkit's beep
    void Play(TButtonSet buttons) const;
};

// The theme's event name for the message's icon; null for a message without one.
const char* MessageSoundName(TButtonSet buttons);

// Plays a sound of the desktop's sound theme through libcanberra; false when none played.
bool PlayThemeSound(const char* eventId);
