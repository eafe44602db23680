/* A synthesizer that starts and lists one voice but takes up no voice, so
   that every text it is given fails: the player opens it in place of the
   system's to meet the failures of a speech system that is there. */
#include <espeak-ng/speak_lib.h>

#include <stddef.h>

static espeak_VOICE voice = {"Refusing", "\005en", "refusing", 2, 0, 0, 0, 0, NULL};
static const espeak_VOICE* voices[] = {&voice, NULL};
static const espeak_VOICE* none[] = {NULL};

int espeak_Initialize(espeak_AUDIO_OUTPUT output, int buflength, const char* path, int options) {
    (void)output, (void)buflength, (void)path, (void)options;
    return 22050;
}

const espeak_VOICE** espeak_ListVoices(espeak_VOICE* spec) { return spec ? none : voices; }

espeak_ERROR espeak_SetParameter(espeak_PARAMETER parameter, int value, int relative) {
    (void)parameter, (void)value, (void)relative;
    return EE_OK;
}

void espeak_SetSynthCallback(t_espeak_callback* callback) { (void)callback; }

espeak_ERROR espeak_SetVoiceByName(const char* name) {
    (void)name;
    return EE_NOT_FOUND;
}

espeak_ERROR espeak_Synchronize(void) { return EE_OK; }

espeak_ERROR espeak_Synth(const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE type,
                          unsigned int end, unsigned int flags, unsigned int* identifier, void* data) {
    (void)text, (void)size, (void)position, (void)type, (void)end, (void)flags, (void)identifier, (void)data;
    return EE_INTERNAL_ERROR;
}

const char* espeak_TextToPhonemes(const void** text, int textmode, int phonememode) {
    (void)textmode, (void)phonememode;
    *text = NULL;
    return NULL;
}
