#pragma once

// The system's process numbers, which the instances' temporary folders are named by.
namespace Processes
{
int current();

// Whether a process with that number runs, ours or another user's.
bool isRunning (int process);
} // namespace Processes
