#include "messages/MessageSound.h"

#include <QApplication>
#include <canberra.h>
#include <mutex>

const char* MessageSoundName(TButtonSet buttons)
{
    switch (buttons.Icon()) {
    case iHAND:
        return "dialog-error";
    case iEXCLAMATION:
        return "dialog-warning";
    case iASTERISK:
        return "dialog-information";
    case iQUESTION:
        return "dialog-question";
    default:
        return nullptr;
    }
}

bool PlayThemeSound(const char* eventId)
{
    // One context for the program's life; the library connects to the sound server once.
    static std::once_flag once;
    static ca_context* context = nullptr;
    std::call_once(once, [] {
        if (ca_context_create(&context) != CA_SUCCESS)
            context = nullptr;
    });
    if (!context || !eventId)
        return false;
    return ca_context_play(context, 0, CA_PROP_EVENT_ID, eventId, nullptr) == CA_SUCCESS;
}

TMessageSound::TMessageSound()
    : PlayThemeSound(::PlayThemeSound)
    , Beep([] { QApplication::beep(); })
{
}

void TMessageSound::Play(TButtonSet buttons) const
{
    const char* name = MessageSoundName(buttons);
    if (name && PlayThemeSound && PlayThemeSound(name))
        return;
    if (Beep)
        Beep();
}
