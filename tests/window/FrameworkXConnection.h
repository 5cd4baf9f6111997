#pragma once

// Reads what the X server has sent the framework's own connection into Xlib's
// queue, as the framework's painting does when it waits for a drawing, leaving
// the socket quiet. On the message thread.
void readTheFrameworksXConnection();
