#pragma once
// The movements of the reading commands. With the YARO cursor active they
// move the review cursor inside the review window; with the PC cursor they
// move the application's cursor with cursor keys.

namespace controller {

struct ReviewPart;

// Command handlers, by command number.
void character_left(ReviewPart& resident);   // 0x4F
void character_right(ReviewPart& resident);  // 0x51
void word_left(ReviewPart& resident);        // 0x4B
void word_right(ReviewPart& resident);       // 0x4D
void line_up(ReviewPart& resident);          // 0x47
void line_down(ReviewPart& resident);        // 0x49
void start_of_line(ReviewPart& resident);    // 0x0B
void end_of_line(ReviewPart& resident);      // 0x0A
void page_up(ReviewPart& resident);          // 0x0C
void page_down(ReviewPart& resident);        // 0x0D

}  // namespace controller
