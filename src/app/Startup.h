#pragma once

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::app {

// Names the program to the desktop: its name, its icon and the desktop entry its windows belong
// to. No display name: the platform would append it to every window title, and each window's
// caption is meant to be its whole title.
void IdentifyApplication();

// Everything the program does once the application object exists: note whether another copy
// runs, run the login dialog modally, and after a successful login create the main window and
// run the message loop. Returns the process's exit code. The service is reached over HTTP
// unless a test hands in a transport of its own.
int RunProgram(protocol::Transport* transport = nullptr);

} // namespace orvandel::app
