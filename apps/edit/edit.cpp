/*
 * Runs the editor from start to exit: loads the named file, then loops over drawing a frame,
 * waiting for a key and acting on the command the Editor returns. The Editor holds the text and
 * the view; this code does the file and screen work for it. Loading comes before the first clear,
 * so an open error is printed on the screen as it was.
 */
#include "apps/edit/edit.h"

#include <string>

#include "apps/edit/bios_io.h"
#include "apps/edit/editor.h"
#include "apps/edit/screen.h"
#include "apps/edit/text_file.h"
#include "dos/runtime.h"

namespace apps {

namespace {

constexpr int kExitCannotOpen = 1;

void save(dos::Runtime& runtime, edit::Editor& editor) {
    uint16_t error =
        edit::save_text(runtime, editor.file_name(), edit::join_text(editor.text().lines()));
    if (error != 0) {
        editor.set_message("Not saved: " + edit::error_text(error));
        return;
    }
    // Reached only when the write succeeded; a failed one leaves the buffer's saved mark alone.
    editor.text().mark_saved();
    editor.set_message("Saved");
}

}  // namespace

int Edit::main(dos::Process& process) {
    dos::Runtime runtime(process);
    pc::Cpu& cpu = process.machine().cpu;
    std::string name = process.argc() > 1 ? process.argv()[1] : std::string();

    edit::TextBuffer text;
    std::string message;
    if (!name.empty()) {
        edit::LoadResult loaded = edit::load_text(runtime, name);
        if (loaded.error == dos::error::kFileNotFound) {
            message = "New file";
        } else if (loaded.error != 0) {
            // Editing on would end in overwriting a file EDIT could not read.
            runtime.printf("EDIT: cannot open %s: %s\n", name.c_str(),
                           edit::error_text(loaded.error).c_str());
            return kExitCannotOpen;
        } else {
            text = edit::TextBuffer(std::move(loaded.lines));
        }
    }
    edit::Editor editor(name, std::move(text));
    editor.set_message(message);

    edit::BiosVideo video(cpu);
    edit::ScreenWriter screen(video);
    screen.clear();
    for (;;) {
        // frame does not read the shift, so the order in which the two arguments are evaluated
        // does not matter.
        screen.present(editor.frame(), editor.take_text_shift());
        edit::Command command = editor.handle_key(edit::read_key(cpu));
        if (command == edit::Command::kQuit) break;
        // handle_key has cleared the old message by now, so what save sets shows in the next
        // frame. kSave comes only when there is a file name.
        if (command == edit::Command::kSave) save(runtime, editor);
    }
    screen.clear();
    return 0;
}

std::unique_ptr<dos::Program> make_edit() {
    return std::make_unique<Edit>();
}

}  // namespace apps
