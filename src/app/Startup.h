#pragma once

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::app {

// Everything the program does once the application object exists: note whether another copy
// runs, run the login dialog modally, and after a successful login create the main window and
// run the message loop. Returns the process's exit code. The service is reached over HTTP
// unless a test hands in a transport of its own.
int RunProgram(protocol::Transport* transport = nullptr);

} // namespace orvandel::app
