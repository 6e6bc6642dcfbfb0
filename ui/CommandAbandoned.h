#pragma once

// Thrown by the main window's event pump when the window was closed while a
// command was running. It deliberately does not derive from std::exception so
// that no handler for ordinary failures in the file commands or the engine
// catches it: it must unwind the whole command before the file is touched.
struct CommandAbandoned {};
