// The clipboard sequence the copy key writes to the host terminal.

#include "host/terminal/clipboard.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Clipboard, Base64PadsTheLastGroup) {
    struct Case {
        std::string_view bytes;
        std::string_view encoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="},
                          Case{"foo", "Zm9v"}, Case{"line 10", "bGluZSAxMA=="},
                          Case{"\xC3\xA9\xFF", "w6n/"}})
        EXPECT_EQ(base64(c.bytes), c.encoded) << c.bytes;
}

TEST(Clipboard, TheSequenceIsOsc52ForTheClipboardEndedByBel) {
    EXPECT_EQ(clipboard_sequence("hi"), "\x1b]52;c;aGk=\x07");
}

}  // namespace
}  // namespace host
