#pragma once

// Puts standard output into binary mode where the C library translates
// line ends (Windows writes "\n" as "\r\n" in text mode), so that a program
// writes the same bytes on every system. Call before the first output.
void setBinaryStandardOutput();
