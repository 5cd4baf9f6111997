#pragma once

#include <array>
#include <string>

// Scala scales mapped onto the 128 MIDI keys: a .scl file's text and, optionally,
// a .kbm keyboard mapping's (without one, the scale starts on middle C at its
// equal-tempered pitch and repeats over every key).
//
// Kept free of the framework so that its one source file can be compiled for the
// newer language standard the tuning library needs.
namespace ScalaMapping
{
// Texts longer than this are refused unread: a scale of thousands of notes
// still fits in a few kilobytes.
constexpr size_t maxTextBytes = 64 * 1024;

// The frequencies the voices play, a sounding key's at most this high and at least
// this low; an unmapped key holds 0 and plays nothing.
constexpr double lowestHertz = 1.0;
constexpr double highestHertz = 20000.0;

struct Outcome
{
    bool mapped = false;
    std::array<double, 128> hertz{}; // when mapped: each key's frequency, 0 when unmapped
    std::string error;               // when not: what is wrong with which text, in a sentence
};

// Never throws; a text the library cannot read, or that maps no key, is an error.
Outcome map (const std::string& scale, const std::string& mapping);
} // namespace ScalaMapping
