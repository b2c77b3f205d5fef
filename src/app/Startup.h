#pragma once

namespace orvandel::app {

// Everything the program does once the application object exists: note whether another copy
// runs, run the login dialog modally, and after a successful login create the main window and
// run the message loop. Returns the process's exit code.
int RunProgram();

} // namespace orvandel::app
