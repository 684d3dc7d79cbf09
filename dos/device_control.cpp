// Device control (INT 21h 44h): the device information words, the input
// status, the drive's removable and remote queries.

#include <sys/stat.h>
#include <unistd.h>

#include "dos/kernel.h"

namespace dos {

namespace {
// Device information words (44h 00h).
constexpr uint16_t kConsoleInfo = 0x80D3;  // device, stdin, stdout, special (INT 29h), not EOF
constexpr uint16_t kNullInfo = 0x8084;     // device, NUL
// Bit 6 stays set until the file is written: an untouched file on C: gives 0042h, a written one
// 0002h.
constexpr uint16_t kFileNotWritten = 0x0040;
}  // namespace

// The drive queries 08h and 09h return before BX is looked up, because BL holds a drive there, not
// a handle. For the rest the handle is checked first, so a closed handle is reported even when the
// function is unknown too.
void Kernel::fn_ioctl(Call& call) {
    uint8_t function = call.in.al();
    if (function == 0x08 || function == 0x09) {
        uint8_t drive = call.in.bl();
        if (drive != 0 && drive != kDriveC + 1) return call.fail(error::kInvalidDrive);
        call.out.ax = function == 0x08 ? 1 : 0;  // fixed, local
        call.out.dx = 0;
        return;
    }
    OpenFile* file = open_file(call.in.bx);
    if (!file) return call.fail(error::kInvalidHandle);
    switch (function) {
        case 0x00: {
            uint16_t info =
                file->device == Device::kConsole ? kConsoleInfo
                : file->device == Device::kNull
                    ? kNullInfo
                    : static_cast<uint16_t>(kDriveC | (file->written ? 0 : kFileNotWritten));
            call.out.dx = info;
            call.out.ax = info;
            return;
        }
        case 0x01:
            // On a device the call succeeds, but the new information word is not stored.
            if (file->device == Device::kFile) return call.fail(error::kInvalidFunction);
            return;
        case 0x06: {
            bool ready = false;
            if (file->device == Device::kConsole) {
                pc::Cpu& cpu = machine_.cpu;
                pc::Registers saved = cpu.regs;
                cpu.regs.set_ah(0x01);
                cpu.interrupt(0x16);
                // A line that read_console has already taken also counts, because handle reads
                // empty console_input_ before they wait for keys.
                ready = !cpu.regs.test(pc::flag::kZero) || !console_input_.empty();
                cpu.regs = saved;
            } else if (file->device == Device::kFile) {
                struct stat status {};
                off_t position = ::lseek(file->fd, 0, SEEK_CUR);
                // At end of file the position equals the size, so the answer is not ready. NUL
                // keeps the false set above.
                ready = ::fstat(file->fd, &status) == 0 && position < status.st_size;
            }
            call.out.set_al(ready ? 0xFF : 0x00);
            return;
        }
        case 0x07:
            call.out.set_al(0xFF);
            return;
        default:
            return call.fail(error::kInvalidFunction);
    }
}

}  // namespace dos
