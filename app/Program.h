#pragma once

// The program: brings up the application, creates the main form and runs it. Returns 0 on
// every path; whatever escapes is shown in an error box.
int RunProgram();
