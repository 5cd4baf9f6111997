#pragma once

// Reports every X error in the test program on standard error instead of ending
// the program, as Xlib's default handler would, or dropping it without a word,
// as the framework's does. Call once the framework has opened the display.
void reportXErrorsInsteadOfExiting();
