#include "loader/loader.h"

#include "shared/hook_block.h"

namespace loader {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// An explicit name that is not there has been reported; a name without an
// extension may still be of the other kind.
NameCheck not_found(LoaderSystem& system, bool explicit_extension) {
    if (!explicit_extension) return NameCheck::kNotThisKind;
    system.print(text::kFileNotFound);
    return NameCheck::kMissing;
}

void hand_over(LoaderState& state, LoaderSystem& system, const FileKind& kind) {
    system.call_service(state.service_vector, kind.function, state.name.data());
}

}  // namespace

int find_service(LoaderState& state, LoaderSystem& system) {
    for (int vector = kServiceSearchFirst; vector <= kServiceSearchLast; ++vector) {
        const pc::FarPtr target = system.vector(static_cast<uint8_t>(vector));
        if (shared::hook_find(system.memory(), target, shared::kIdentService).is_null()) continue;
        state.service_vector = static_cast<uint8_t>(vector);
        return 0;
    }
    // The video hook knows the vector even when it lies outside 60h-67h;
    // without it AH comes back unchanged.
    const uint8_t answer = system.video_query();
    if (answer == shared::kVideoQueryService) return 1;
    state.service_vector = answer;
    return 0;
}

NameCheck check_name(LoaderState& state, LoaderSystem& system, std::string_view name, const FileKind& kind) {
    const std::size_t dot = name.find('.');
    const bool explicit_extension = dot != std::string_view::npos;
    // Only the middle letter of the extension counts: A.XCX is a configuration.
    if (explicit_extension) {
        const std::size_t middle = dot + 2;
        if (middle >= name.size() || upper(name[middle]) != kind.middle_letter) return NameCheck::kNotThisKind;
    }

    const std::size_t length = explicit_extension ? name.size() : name.size() + kind.extension.size();
    // Never cut to fit: a shortened name could be another, existing file.
    // A name the buffer cannot hold is one that is not there.
    if (length >= kNameBufferBytes) return not_found(system, explicit_extension);

    name.copy(state.name.data(), name.size());
    if (!explicit_extension) kind.extension.copy(state.name.data() + name.size(), kind.extension.size());
    state.name[length] = '\0';

    if (system.find_file(state.name.data())) return NameCheck::kFound;
    return not_found(system, explicit_extension);
}

void load_first(LoaderState& state, LoaderSystem& system, std::string_view name) {
    switch (check_name(state, system, name, kConfiguration)) {
        case NameCheck::kFound:
            hand_over(state, system, kConfiguration);
            state.configuration_taken = true;
            return;
        case NameCheck::kMissing:
            state.refused = true;
            return;
        case NameCheck::kNotThisKind:
            break;
    }
    switch (check_name(state, system, name, kDictionary)) {
        case NameCheck::kFound:
            hand_over(state, system, kDictionary);
            state.dictionary_taken = true;
            return;
        case NameCheck::kMissing:
            state.refused = true;
            return;
        case NameCheck::kNotThisKind:
            system.print(text::kFileNotFound);
            state.refused = true;
            return;
    }
}

namespace {

// The second name as one kind: handed over unless the first name already
// was of that kind. False when the name is not of this kind at all.
bool offer_second(LoaderState& state, LoaderSystem& system, std::string_view name, const FileKind& kind,
                  bool first_was_this_kind, std::string_view multiple) {
    switch (check_name(state, system, name, kind)) {
        case NameCheck::kFound:
            if (!first_was_this_kind) {
                hand_over(state, system, kind);
                return true;
            }
            system.print(multiple);
            state.refused = true;
            return true;
        case NameCheck::kMissing:
            if (first_was_this_kind) system.print(multiple);
            state.refused = true;
            return true;
        case NameCheck::kNotThisKind:
            return false;
    }
    return false;
}

}  // namespace

void load_second(LoaderState& state, LoaderSystem& system, std::string_view name) {
    if (offer_second(state, system, name, kConfiguration, state.configuration_taken, text::kMultipleConfigurations))
        return;
    if (offer_second(state, system, name, kDictionary, state.dictionary_taken, text::kMultipleDictionaries))
        return;
    system.print(text::kFileNotFound);
    state.refused = true;
}

int loader_main(std::span<const std::string> argv, LoaderSystem& system) {
    if (argv.size() < 2 || argv.size() > 3) return kExitUsage;

    LoaderState state;
    if (find_service(state, system) != 0) {
        system.print(text::kNotLoaded);
        return kExitNotLoaded;
    }
    load_first(state, system, argv[1]);
    if (argv.size() == 3) load_second(state, system, argv[2]);
    return state.refused ? kExitNameRefused : kExitHandedOver;
}

}  // namespace loader
