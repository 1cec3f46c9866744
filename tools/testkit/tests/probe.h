// The kit's probe program (kitprobe.exe): a small window that does on
// command what the kit's tests need another process to do. Its state is in
// shared memory, so that reading it does not go through its message queue.
#pragma once
#include <windows.h>
#include <string>

namespace kitprobe {

constexpr const char kClass[] = "HalvoKitProbe";
constexpr const char kBoxCaption[] = "Kit probe box";

// Commands, posted (P) or sent (S) to the probe's window.
enum Command : UINT {
    kBox = WM_APP + 1,          // P: a message box; wParam its MB_ flags, lParam 1 when the window owns it
    kUserIconBox = WM_APP + 2,  // P: a message box with an icon that is none of the system's four
    kSlow = WM_APP + 3,         // P: a handler that works for wParam ms, then counts slowDone
    kGdi = WM_APP + 4,          // S: wParam new brushes, or 0 to delete them; gives how many it holds
    kHandles = WM_APP + 5,      // S: wParam new events, or 0 to close them; gives how many it holds
    kBroadcast = WM_APP + 6,    // S: posts the registered message of its command line wParam times to all
    kExitWhenMarked =
        WM_APP + 7,          // P: waits, not taking messages, until a barrier's marker is queued, then ends
    kRecolour = WM_APP + 8,  // P: paints in the colour wParam from its next painting on; no invalidation
};

struct State {
    volatile LONG slowDone;
    volatile LONG boxesDone;
    volatile LONG lastBoxResult;
    volatile LONG paintedColour;  // the colour of the last WM_PAINT
};

inline std::string StateName(DWORD pid) { return "HalvoKitProbeState-" + std::to_string(pid); }

// The text of a box of the given flags.
inline std::string BoxText(UINT flags) { return "Flags " + std::to_string(flags); }

}  // namespace kitprobe
