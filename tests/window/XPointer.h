#pragma once

#include <string>

// The pointer as the X server has it, asked on a connection of its own: what the
// framework was told can differ.
unsigned int buttonsTheXServerHolds(); // Xlib's Button1Mask and on
std::string whoHoldsThePointer();      // whether another client's grab has it
