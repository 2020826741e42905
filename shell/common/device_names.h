// SPDX-License-Identifier: MIT
// The names under which Windows opens a device instead of a file. No system
// call: the Windows readers ask this before they look at a path at all, and
// the rules are tested on every platform.
#pragma once

#include <string>

// True when the UTF-8 `path` names a device on Windows, or a name Windows
// keeps for one, rather than a file:
// - in any folder, a last part whose base name (up to its first dot or
//   colon, trailing spaces dropped, in any case) is CON, PRN, AUX, NUL,
//   COM0 to COM9, LPT0 to LPT9 (the digit may also be a superscript 1, 2 or
//   3), CONIN$ or CONOUT$: "NUL", "nul.vrp", "C:\x\Con .txt", "COM1:";
// - a path in the device namespace ("\\.\" or "\\?\", where those names are
//   not looked for) that does not go on to a file on a drive, a share or a
//   volume: "\\.\PhysicalDrive0", "\\.\pipe\x", "\\?\C:".
bool isWindowsDeviceName(const std::string& path);
