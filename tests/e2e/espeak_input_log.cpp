// For the end-to-end tests only: preloaded into yaro (LD_PRELOAD), it writes
// down every text yaro hands espeak-ng, one a line, to the file named by
// YARO_ESPEAK_INPUT, with the character set it was given in ("utf8" for
// espeakCHARS_UTF8), and then hands the text on to espeak-ng.

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Synth = espeak_ERROR (*)(const void*, size_t, unsigned int, espeak_POSITION_TYPE,
                               unsigned int, unsigned int, unsigned int*, void*);
constexpr unsigned int kCharacterSetBits = 7;

}  // namespace

extern "C" espeak_ERROR espeak_Synth(const void* text, size_t size, unsigned int position,
                                     espeak_POSITION_TYPE position_type, unsigned int end_position,
                                     unsigned int flags, unsigned int* unique_identifier,
                                     void* user_data) {
    static const Synth real = reinterpret_cast<Synth>(dlsym(RTLD_NEXT, "espeak_Synth"));
    if (const char* path = std::getenv("YARO_ESPEAK_INPUT")) {
        if (std::FILE* log = std::fopen(path, "a")) {
            const bool utf8 = (flags & kCharacterSetBits) == espeakCHARS_UTF8;
            std::fprintf(log, "%s %s\n", utf8 ? "utf8" : "other", static_cast<const char*>(text));
            std::fclose(log);
        }
    }
    if (real == nullptr) return EE_INTERNAL_ERROR;
    return real(text, size, position, position_type, end_position, flags, unique_identifier,
                user_data);
}
