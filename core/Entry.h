#pragma once
// Start-up, the main loop and shut-down of the game program; returns the exit code.
int VkxxMain(int argc, char** argv);
