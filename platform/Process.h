#pragma once

#include <functional>

// What a program's main function sets up before anything else, and how it
// ends whatever leaves its body.
namespace platform {

// Call it first thing in main, before anything opens a descriptor:
// - each of the standard descriptors 0 to 2 that is closed (a program
//   started with >&- or 2>&-) is opened on /dev/null, so that no file,
//   socket or display connection opened later takes its number: the lines
//   meant for the stream would go into it. Where /dev/null cannot be opened
//   (a chroot without /dev), a descriptor that reads and writes nothing, as
//   the closed one did, holds the number, and a warning names the stream
//   and why;
// - SIGXFSZ is ignored for the whole process, so that a write past a file
//   size limit (ulimit -f) fails with EFBIG, which the writer handles, where
//   the signal would end the program in the middle of the file.
void PrepareProcess();

// Runs the program's body and returns its exit code. An exception that
// leaves the body ends the program with one line on standard error (escaped
// as every line is) and exit code 255: a misuse error (RuntimeError) with
// its message, running out of memory as such, and any other with its text.
// program names the program in these lines ("Quarvale").
int RunToTheEnd(const char* program, const std::function<int()>& body);

}  // namespace platform
