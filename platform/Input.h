#pragma once

#include "platform/Events.h"

// Polled input: the state the system's events leave behind. Hit counts and the
// close flag reset when read. Key codes are Windows virtual-key codes 1..255
// (layout-aware: a German keyboard's Z is 90, '+'/'=' 187, '-' 189, digits
// 48..57, F1..F12 112..123, arrows 37..40, Delete 46, Return 13, Escape 27,
// Backspace 8). Out-of-range codes and buttons read 0.
namespace platform {

// Codes of the keys the programs name.
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_DELETE = 46;
constexpr int KEY_F1 = 112;

// Pumps the system's pending events and posted timer ticks on the main
// thread: updates the polled state and runs the hook chain for each. Every
// read below pumps first, as do Flip and Timer::Wait. Called from inside a
// hook it does nothing, so one event is dispatched completely before the next.
void PollSystem();

int KeyDown(int key);
int KeyHit(int key);
int MouseDown(int button);
int MouseHit(int button);
int MouseX();
int MouseY();
int MouseZ();
// The next typed character's code (control codes 8, 13, 27 included; Latin-1
// letters as their codes), 0 when the queue is empty.
int GetChar();
// How many typed characters wait in the queue.
int PendingChars();
// 1 when a close request arrived since the last read.
int AppTerminate();
// From now on SIGTERM, SIGINT and SIGHUP ask the program to end (see
// EndRequested), with the deadline that holds from then on; a signal that
// is ignored (nohup, a background job's SIGINT) stays ignored. A program
// calls it first thing in main, right after PrepareProcess: a signal that
// came before would end it as by default, with no exit code of its own.
// Starting SDL's events calls it too, where main did not.
void CatchEndSignals();
// True once the program was asked to end by a signal (SIGTERM, SIGINT,
// SIGHUP), lost its display or could not start a thread or timer it needs
// (StartFailed). Neither pumps nor resets: long work before the first frame
// checks it between steps and stops early. This or a pump takes an end
// signal up; one not taken up within 3 s, or whose end the window system
// then holds, ends the process with exit code 0 and a line.
bool EndRequested();
// True once a thread or timer of the platform could not start (the timer
// thread, the thread that watches the display): a program without it would
// run on half started, its time frozen. One line named it, and the program
// was asked to end as by a close request; it fails (exit code 1).
bool StartFailed();
void FlushKeys();
void FlushMouse();

// Feeds an event as if the system had produced it: the polled state changes,
// then the event passes the hook chain. The system pump uses it, and tests
// use it to play input without a window.
void PostSystemEvent(const Event& event);

// Clears the whole polled state (tests).
void ResetInput();

}  // namespace platform
