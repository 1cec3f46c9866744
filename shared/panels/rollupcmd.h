// Commands of the group windows (their context menu and the messages between
// groups), and the messages between a group and its roll-ups; for the menu
// resource and the code.
#pragma once

#define ID_GROUP_CLOSE_ALL 53253
#define ID_GROUP_DOCK_ALL 53254
#define ID_GROUP_CLOSE 53255
#define ID_GROUP_UNROLL 53256
#define ID_GROUP_ROLL_UP 53257
#define ID_GROUP_DOCK 53258
#define ID_GROUP_PIN 53259
#define ID_GROUP_UNPIN 53260
#define ID_GROUP_TREE_ON 53261
#define ID_GROUP_TREE_OFF 53262
#define ID_GROUP_HELP 53263
#define ID_GROUP_SPLIT 53264

// lParam points to an int answer (for rolling up: the answer and whether the
// focus is inside the group); non-zero refuses.
#define ROLLUP_MSG_QUERYCLOSE 0x5020
// wParam a system command, lParam points to {the command's lParam, result}.
#define ROLLUP_MSG_SYSCOMMAND 0x5095
#define ROLLUP_MSG_HOLD 0x5097
#define ROLLUP_MSG_RELEASE 0x5098
// Passed to a roll-up's window callback (no window, wParam 0, lParam points
// to a module handle it may fill) to ask for the module of its template.
#define ROLLUP_CB_GETRESOURCE 0x5400
