/*
 * Runs the frame menu, whose dialogs read a frame aloud, make it active, silence it or change its
 * edges. The dialogs get their frame number from frame_ask, which repeats the question until it
 * has a usable frame or the user backs out, and then work on the shared frame table and repaint or
 * rebuild the frame map. Revising also runs frame_form, a small state machine that moves between
 * four numbers and an Accept item. The form keeps its edits apart from the table until they are
 * accepted, and its caller must restore the record after a cancel.
 */
#include "controller/menus/frames_menu.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "controller/menus/menus_part.h"
#include "controller/menus/fields.h"
#include "controller/menus/menu_engine.h"
#include "controller/menus/spoken_menus.h"
#include "controller/review/frames.h"
#include "controller/review/screen_model.h"
#include "controller/text/char_class.h"

namespace controller {

namespace {

constexpr MenuTitle kFramesTitle = menu_title(0, " YARO Frame Maintenance Menu ", 0);
// An item's first two numbers are its position, counted from 1, and its length in the menu text
// below. Activate begins at index 7 and so has position 8 and length 8. Changing the text means
// changing these too.
constexpr std::array<MenuItem, 4> kFramesItems{{
    {1, 5, 'S', "Speak the contents of the screen within a frame"},
    {8, 8, 'A', "Activate a frame"},
    {18, 5, 'Q', "Silence a frame"},
    {25, 6, 'R', "Revise the definition of a frame"},
}};
constexpr MenuRecord kFramesMenu =
    menu_record(kFramesTitle.data(), "Speak  Activate  Quiet  Revise", kFramesItems);

constexpr MenuTitle kActivateTitle = menu_title(5, " Activate a frame ", 6);
constexpr MenuTitle kSilenceTitle = menu_title(6, " Silence a frame ", 6);
constexpr MenuTitle kReviseTitle = menu_title(6, " Revise a frame ", 7);

constexpr const char* kPrompt = "Enter frame number: ";
constexpr int kNumberLength = 3;
constexpr const char* kActivateHelp = "Enter the number of the frame you wish to activate.";
constexpr const char* kSilenceHelp = "Enter the number of the frame you wish to silence.";
constexpr const char* kReviseHelp = "Enter the number of the frame you wish to revise.";
constexpr const char* kSpeakHelp = "Enter the frame number you wish to speak.";

// The digits the text starts with, as a number.
int leading_number(const uint8_t* text) {
    std::array<uint8_t, 6> digits{};
    for (size_t i = 0; i + 1 < digits.size() && is_digit(text[i]); ++i) digits[i] = text[i];
    return parse_number(digits.data());
}

// Asks for the frame (a number, or P, J, A for the frame under a cursor),
// puts the rows under the menu box back and speaks the frame on the page of
// the cursor that was active when the menu opened. 1 after speaking or when
// the user leaves all menus, 0 after Esc or Up.
MenuOutcome speak_dialog(MenusPart& resident) {
    const AskedFrame asked =
        frame_ask(resident, kSpeakHelp, FieldKind::kAny, true, 0, kAnyFrameRange);
    if (asked.kind == AskedFrame::kLeaveAll) return MenuOutcome::kLeaveAll;
    if (asked.kind == AskedFrame::kBack) return MenuOutcome::kStay;
    // A letter that leads to frame 0 leaves the number offered next time unchanged, while a typed
    // 0 is remembered.
    if (!asked.by_letter || asked.frame != 0)
        resident.frames.last_frame_number = static_cast<uint8_t>(asked.frame);
    // The application's rows, not the box, are read.
    if (menus_visible(resident)) menu_close(resident);
    // Follows the closing of the box and comes before the speaking, so that the rows read are
    // those of the application.
    video_refresh(resident);
    // The mask keeps the page below kDisplayPages, which works only while that constant is a power
    // of two.
    const int page = resident.menu_session.yaro_active
                         ? resident.screen.yaro_page & (kDisplayPages - 1)
                         : resident.screen.video_state.active_page & (kDisplayPages - 1);
    frame_speak_rows(resident, asked.frame, page, FrameSpeakMode::kDialog);
    resident.menu_session.result_spoken = 1;
    return MenuOutcome::kLeaveAll;
}

// Frame 0 is allowed here, and Esc closes all menus, where the other dialogs return to the menu.
// The number offered next time is not changed.
MenuOutcome activate_dialog(MenusPart& resident) {
    menu_set_title(resident, kActivateTitle.data());
    menu_redraw(resident, kRedrawTitle);
    const AskedFrame asked =
        frame_ask(resident, kActivateHelp, FieldKind::kPrintable, true, 0, kAnyFrameRange);
    // Activated or not, all menus close.
    if (asked.kind != AskedFrame::kFrame) return MenuOutcome::kLeaveAll;
    FrameState& frames = resident.frames;
    auto& table = resident.settings.frame_table;
    // Clear first, then set: if the chosen frame is already the active one, the reverse order
    // would leave it without its flag. The old index must be used before active_frame is
    // overwritten.
    table[frames.active_frame].flags &= static_cast<uint8_t>(~kFrameActive);
    frames.active_frame = static_cast<uint8_t>(asked.frame);
    table[frames.active_frame].flags |= kFrameActive;
    frames_rebuild(resident);
    spoken_done(resident, "activated");
    return MenuOutcome::kLeaveAll;
}

// The lowest number is 1, so frame 0 cannot be silenced, even when a letter leads to it. An active
// frame keeps its active flag, since the silent one is only added.
MenuOutcome silence_dialog(MenusPart& resident) {
    menu_set_title(resident, kSilenceTitle.data());
    menu_redraw(resident, kRedrawTitle);
    const AskedFrame asked =
        frame_ask(resident, kSilenceHelp, FieldKind::kPrintable, true, 1, kUserFrameRange);
    if (asked.kind == AskedFrame::kLeaveAll) return MenuOutcome::kLeaveAll;
    if (asked.kind == AskedFrame::kBack) return MenuOutcome::kStay;
    resident.settings.frame_table[static_cast<size_t>(asked.frame)].flags |= kFrameSilent;
    // Painted over whatever overlaps it until the map is next rebuilt.
    frame_paint(resident, asked.frame);
    resident.frames.last_frame_number = static_cast<uint8_t>(asked.frame);
    spoken_done(resident, "silenced");
    return MenuOutcome::kStay;
}

MenuOutcome revise_dialog(MenusPart& resident) {
    menu_set_title(resident, kReviseTitle.data());
    menu_redraw(resident, kRedrawTitle);
    const AskedFrame asked =
        frame_ask(resident, kReviseHelp, FieldKind::kDigits, false, 1, kUserFrameRange);
    if (asked.kind == AskedFrame::kLeaveAll) return MenuOutcome::kLeaveAll;
    if (asked.kind == AskedFrame::kBack) return MenuOutcome::kStay;

    FrameRecord& record = resident.settings.frame_table[static_cast<size_t>(asked.frame)];
    // A cancelled form overwrites top with a marker value, so the record as it was must be kept
    // here and put back.
    const FrameRecord kept = record;
    const MenuOutcome result = frame_form(resident, asked.frame);
    if (record.top == kFormCancelled) {
        record = kept;
        return result;
    }
    // A marker other than 0 is what gets a frame painted in the loop below, so a frame revised for
    // the first time joins the map here.
    record.marker = static_cast<uint8_t>(asked.frame);
    // Neither silent nor marked active any more.
    record.flags = 0;
    // Painting starts with frame 0 and goes up by number, so where frames overlap the higher
    // number ends on top. The old area of the revised frame is covered by the same pass.
    frame_paint(resident, 0);
    for (int frame = 1; frame <= kLastFrame; ++frame)
        if (resident.settings.frame_table[static_cast<size_t>(frame)].marker != 0)
            frame_paint(resident, frame);
    resident.frames.last_frame_number = static_cast<uint8_t>(asked.frame);
    spoken_done(resident, "revised");
    return MenuOutcome::kStay;
}

// ---- the frame form

struct FormField {
    MenuItem item;
    const char* range_message;
    const char* order_message;  // null: the field has none
};
// These numbers index both kFormFields and, for the first four, Form::values, so the three orders
// must agree. Accept has no value.
constexpr int kTop = 0;
constexpr int kBottom = 1;
constexpr int kLeft = 2;
constexpr int kRight = 3;
constexpr int kAccept = 4;
constexpr int kValueLength = 2;
// Positions fit the line built by show_form_line, with the two digits at the end of each numbered
// item: Bottom row starts at index 13 and has 14 characters, hence 14, 14. Order messages belong
// to the top and left fields because form_check sends an order error there.
constexpr std::array<FormField, 5> kFormFields{{
    {{1, 11, 0, "Enter the number of the upper row of the frame"},
     "The number of the upper row must be between 1 and 25.",
     "The upper row must be less than the lower row"},
    {{14, 14, 0, "Enter the number of the lower row of the frame"},
     "The number of the lower row must be between 1 and 25.", nullptr},
    {{30, 15, 0, "Enter the number of the leftmost column of the frame"},
     "The number of the leftmost column must be between 1 and 80.",
     "The leftmost column must be less than the rightmost column"},
    {{47, 16, 0, "Enter the number of the rightmost column of the frame"},
     "The number of the rightmost column must be between 1 and 80.", nullptr},
    {{65, 6, 0, "Press <Enter> to accept the current values"}, nullptr, nullptr},
}};
constexpr int kAcceptStart = 60;

// The message owed to the field that failed the check; number_field shows it in place of the help
// text, once.
enum class Pending : uint8_t { kNone, kRange, kOrder };

// The form runs while this is kOpen; the other values tell frame_form whether to store the numbers
// and what to return.
enum class FormEnd : uint8_t { kOpen, kAccepted, kCancelled, kLeftAll };

struct Form {
    std::array<int, 4> values{};  // top, bottom, left, right, counted from 1
    int field = kTop;
    Pending pending = Pending::kNone;
    FormEnd end = FormEnd::kOpen;
};

void show_form_line(MenusPart& resident, const Form& form) {
    // The menu frame keeps a pointer to this text, so it lives in the resident state and not in a
    // local array. The fixed width %2d keeps the items at their listed positions for one and two
    // digits alike.
    std::array<char, 80>& line = resident.frames.form_line;
    std::snprintf(line.data(), line.size(),
                  "Top row: %2d  Bottom row: %2d  Left column: %2d  Right column: %2d  Accept",
                  form.values[kTop], form.values[kBottom], form.values[kLeft],
                  form.values[kRight]);
    resident.menus.frame.item_line = line.data();
    menu_redraw(resident, kRedrawItems);
}

// Where Accept finds the first value that does not hold, with its message.
bool form_check(Form& form) {
    struct Rule {
        bool fails;
        int field;
        Pending message;
    };
    const std::array<int, 4>& v = form.values;
    const std::array<Rule, 6> rules{{
        {v[kTop] < 1 || v[kTop] > kMapRows, kTop, Pending::kRange},
        {v[kBottom] < 1 || v[kBottom] > kMapRows, kBottom, Pending::kRange},
        {v[kLeft] < 1 || v[kLeft] > kMapColumns, kLeft, Pending::kRange},
        {v[kRight] < 1 || v[kRight] > kMapColumns, kRight, Pending::kRange},
        {v[kTop] > v[kBottom], kTop, Pending::kOrder},
        {v[kLeft] > v[kRight], kLeft, Pending::kOrder},
    }};
    for (const Rule& rule : rules) {
        if (!rule.fails) continue;
        form.field = rule.field;
        form.pending = rule.message;
        return false;
    }
    return true;
}

// One field of the form, selected and highlighted while it is edited. Up
// and Esc cancel the form, Alt-X leaves all menus; anything else is the
// caller's to take.
const uint8_t* form_field(MenusPart& resident, Form& form, int index, const char* help) {
    const FormField& field = kFormFields[static_cast<size_t>(index)];
    // Must come before input_field, which works out the field's column from the selected item's
    // position and length when it has no prompt.
    menu_select_item(resident, field.item);
    resident.menus.frame.hot_letter = kNoHotLetter;
    menu_highlight(resident, true);
    // Accept is a field of length 0: it takes no digits, puts the cursor just after the word, and
    // answers with a code.
    const uint8_t* typed = index == kAccept
                               ? input_field(resident, kAcceptStart, nullptr, nullptr, help, 0,
                                             FieldKind::kDigits)
                               : input_field(resident, field.item.position, nullptr, nullptr, help,
                                             kValueLength, FieldKind::kDigits);
    // input_field removes the highlight itself only when it was given a prompt.
    menu_highlight(resident, false);
    if (typed[0] == kFieldBack || typed[0] == kFieldCancel) form.end = FormEnd::kCancelled;
    if (typed[0] == kFieldLeaveAll) form.end = FormEnd::kLeftAll;
    return typed;
}

// Stores a number without checking it, so 0 or 99 stays in the form until Accept is reached. The
// codes for cancel and leave match none of the branches, so they change neither the value nor the
// field.
void number_field(MenusPart& resident, Form& form) {
    const FormField& field = kFormFields[static_cast<size_t>(form.field)];
    const char* help = field.item.help;
    if (form.pending != Pending::kNone) {
        menu_beep(resident);
        help = form.pending == Pending::kRange ? field.range_message : field.order_message;
        form.pending = Pending::kNone;
    }
    const uint8_t* typed = form_field(resident, form, form.field, help);
    if (is_digit(typed[0])) {
        form.values[static_cast<size_t>(form.field)] = leading_number(typed);
        ++form.field;
    } else if (typed[0] == kFieldEmpty || typed[0] == kFieldNext) {
        ++form.field;
    } else if (typed[0] == kFieldPrevious) {
        // Left discards digits just typed, and from the top row it wraps round to Accept.
        form.field = form.field == kTop ? kAccept : form.field - 1;
    }
}

void accept_field(MenusPart& resident, Form& form) {
    // The check runs on each arrival at Accept, before the item is shown. On failure form.field
    // already names the faulty field, so the next pass of frame_form edits it with the pending
    // message.
    if (!form_check(form)) return;
    const uint8_t* typed = form_field(resident, form, kAccept, kFormFields[kAccept].item.help);
    if (form.end != FormEnd::kOpen) return;
    switch (typed[0]) {
        case kFieldEmpty:  // Enter or Down
            form.end = FormEnd::kAccepted;
            break;
        case kFieldPrevious:
            form.field = kRight;
            break;
        case kFieldNext:
            form.field = kTop;
            break;
        default:
            menu_beep(resident);
            break;
    }
}

}  // namespace

// The last frame number is offered as the default, so Enter alone chooses it again. Refused input
// and numbers out of range lead back to the question with the same offer.
AskedFrame frame_ask(MenusPart& resident, const char* help, FieldKind kind, bool letters,
                     int lowest, const char* range_message) {
    // Room for three digits and the closing zero.
    std::array<char, 4> offered{};
    std::snprintf(offered.data(), offered.size(), "%d", resident.frames.last_frame_number);
    for (;;) {
        const uint8_t* typed =
            input_field(resident, 1, kPrompt, offered.data(), help, kNumberLength, kind);
        const uint8_t first = typed[0];
        if (first == kFieldLeaveAll) return {AskedFrame::kLeaveAll};
        if (first == kFieldCancel || first == kFieldBack) return {AskedFrame::kBack};
        AskedFrame asked{AskedFrame::kFrame};
        // Only the first character is looked up, in upper case, so a and A name the same frame. A
        // negative result means no frame was named, and the text is then tried as a number.
        const int named = letters ? frame_named_by(resident, to_upper_ascii(first)) : -1;
        if (named >= 0) {
            asked.frame = named;
            asked.by_letter = true;
        } else if (is_digit(first)) {
            asked.frame = leading_number(typed);
        } else {
            menu_beep(resident);
            continue;
        }
        // A frame found by letter is held to the same limits as a typed number.
        if (asked.frame < lowest || asked.frame > kLastFrame) {
            menu_message(resident, nullptr, range_message);
            continue;
        }
        return asked;
    }
}

// The form counts from 1 and the record from 0, so top 0 is shown as 1 and an entry of 25 is
// stored as 24. Marker and flags are left to the caller.
MenuOutcome frame_form(MenusPart& resident, int frame) {
    FrameRecord& record = resident.settings.frame_table[static_cast<size_t>(frame)];
    Form form;
    form.values = {record.top + 1, record.bottom + 1, record.left + 1, record.right + 1};
    resident.menus.frame.hot_letter = kNoHotLetter;
    while (form.end == FormEnd::kOpen) {
        show_form_line(resident, form);
        if (form.field == kAccept)
            accept_field(resident, form);
        else
            number_field(resident, form);
    }
    if (form.end != FormEnd::kAccepted) {
        // Both Esc and Alt-X leave this value in top, so the caller must test it as well as the
        // outcome and restore the record.
        record.top = kFormCancelled;
        return form.end == FormEnd::kLeftAll ? MenuOutcome::kLeaveAll : MenuOutcome::kStay;
    }
    // form_check has passed by now, so the values are at least 1 and the subtraction cannot go
    // below 0.
    record.top = static_cast<uint8_t>(form.values[kTop] - 1);
    record.bottom = static_cast<uint8_t>(form.values[kBottom] - 1);
    record.left = static_cast<uint8_t>(form.values[kLeft] - 1);
    record.right = static_cast<uint8_t>(form.values[kRight] - 1);
    return MenuOutcome::kStay;
}

MenuOutcome frames_menu(MenusPart& resident) {
    // The letters here must match the hot letters in kFramesItems; a letter without a case leaves
    // the menu as it is.
    return menu_loop(resident, kFramesMenu, 'S', [&](uint8_t letter) {
        switch (letter) {
            case 'S':
                return speak_dialog(resident);
            case 'A':
                return activate_dialog(resident);
            case 'Q':
                return silence_dialog(resident);
            case 'R':
                return revise_dialog(resident);
            default:
                return MenuOutcome::kStay;
        }
    });
}

}  // namespace controller
