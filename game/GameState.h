#pragma once

// Puts every piece of class-level state of the game library back to how the
// program starts, and with it that of the libraries the game builds on (the
// city and the touch toolkit), so a game test starts from a clean program.
// A game class that gains class-level state resets it in this function.
void ResetGameState();
