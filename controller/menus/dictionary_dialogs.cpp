/*
 * Takes one typed rule from the menu box's text field and passes it to the dictionary, to be
 * stored or to name the rule to remove. The field's shared result is first copied to a local work
 * buffer, where an escaped zero becomes a real one, and then classified, so that Esc, Up or Alt-X
 * is not taken for a rule. Adding ends after one attempt, while erasing asks again until a rule is
 * removed or the user leaves.
 */
#include "controller/menus/dictionary_dialogs.h"

#include <cstring>

#include "controller/menus/menus_part.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/text/dictionary.h"

namespace controller {

namespace {

constexpr MenuTitle kAddTitle = menu_title(4, " YARO Dictionary Add ", 4);
constexpr MenuTitle kEraseTitle = menu_title(3, " YARO Dictionary Erase ", 3);
constexpr const char* kPrompt = "Rule: ";
constexpr const char* kAddHelp = "Enter the rule to be added to dictionary";
constexpr const char* kEraseHelp = "Enter the rule to be erased in dictionary";
constexpr const char* kNoRoom = "no room in dictionary";
constexpr const char* kNotFound = "rule not found";
constexpr int kRuleFieldLength = 70;

// What the first character of the field says when it is not a rule.
enum class Typed { kText, kStay, kLeaveAll };
// The field's codes for Left (4) and for Right on an empty field (6) are not singled out, so they
// pass on as one-character text.
Typed classify(uint8_t first) {
    if (first == kFieldBack || first == kFieldEmpty || first == kFieldCancel) return Typed::kStay;
    if (first == kFieldLeaveAll) return Typed::kLeaveAll;
    return Typed::kText;
}

const uint8_t* ask_rule(MenusPart& resident, const char* title, const char* help) {
    menu_set_title(resident, title);
    menu_redraw(resident, kRedrawTitle);
    return input_field(resident, 1, kPrompt, nullptr, help, kRuleFieldLength, FieldKind::kAny);
}

}  // namespace

// Text past 74 characters is cut, which keeps a closing zero. With a, backslash, 0, b typed, the
// match is at i = 1: work[1] becomes 0, b moves from index 3 to 2, and the length drops from 4 to
// 3. Callers need that length, since strlen would now stop at the embedded zero.
size_t rule_work_copy(const uint8_t* typed, std::array<uint8_t, kRuleWorkSize>& work) {
    work.fill(0);
    size_t length = std::min(std::strlen(reinterpret_cast<const char*>(typed)), work.size() - 1);
    std::memcpy(work.data(), typed, length);
    for (size_t i = 0; i + 1 < length; ++i) {
        if (work[i] != '\\' || work[i + 1] != '0') continue;
        work[i] = 0;
        std::memmove(work.data() + i + 1, work.data() + i + 2, length - i - 2);
        work[--length] = 0;
        break;
    }
    return length;
}

MenuOutcome dictionary_add_dialog(MenusPart& resident) {
    Dictionary& dictionary = resident.text.dictionary;
    menu_set_title(resident, kAddTitle.data());
    menu_redraw(resident, kRedrawTitle);
    // Checked before asking, so nobody types a rule that cannot be stored; the title is already up
    // when the message appears.
    if (dictionary.dictionary_full) {
        menu_message(resident, nullptr, kNoRoom);
        return MenuOutcome::kStay;
    }
    const uint8_t* typed = ask_rule(resident, kAddTitle.data(), kAddHelp);
    std::array<uint8_t, kRuleWorkSize> work{};
    rule_work_copy(typed, work);
    // A rule that begins with the escaped zero has work[0] == 0, so the raw first character, a
    // backslash, is classified instead and counts as text.
    switch (classify(work[0] == 0 ? typed[0] : work[0])) {
        case Typed::kStay:
            return MenuOutcome::kStay;
        case Typed::kLeaveAll:
            return MenuOutcome::kLeaveAll;
        case Typed::kText:
            break;
    }
    switch (dictionary_add(dictionary, work)) {
        case DictionaryAdd::kStored:
            break;
        case DictionaryAdd::kNoRoom:
            menu_message(resident, nullptr, kNoRoom);
            break;
        case DictionaryAdd::kNotARule:
            // Fewer than three delimiters: refused as any refused key is.
            menu_beep(resident);
            break;
    }
    return MenuOutcome::kStay;
}

MenuOutcome dictionary_erase_dialog(MenusPart& resident) {
    for (;;) {
        const uint8_t* typed = ask_rule(resident, kEraseTitle.data(), kEraseHelp);
        std::array<uint8_t, kRuleWorkSize> work{};
        const size_t length = rule_work_copy(typed, work);
        switch (classify(work[0] == 0 ? typed[0] : work[0])) {
            case Typed::kStay:
                return MenuOutcome::kStay;
            case Typed::kLeaveAll:
                return MenuOutcome::kLeaveAll;
            case Typed::kText:
                break;
        }
        if (dictionary_erase(resident.text.dictionary,
                             std::span<const uint8_t>(work.data(), length)))
            return MenuOutcome::kStay;
        menu_message(resident, nullptr, kNotFound);
    }
}

}  // namespace controller
