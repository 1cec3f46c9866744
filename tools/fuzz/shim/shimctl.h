// What a fuzz target does with the shim's world (see windows.h here): the
// files, registry values, environment, strings and code page it sets up
// before an input is run, and the messages, boxes and memory it looks at
// afterwards. ShimReset puts everything back as a fresh process has it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Everything back to the start: no files, values, strings, windows, timers,
// messages or boxes, code page 1252, the clock at 0. Global memory that is
// still allocated stays (see ShimGlobalBlocks).
void ShimReset();

// The code page of GetACP and the character functions: 1252 or 932.
void ShimSetCodePage(UINT codePage);

// Files in memory. Paths compare case-blind, "/" as "\", and a folder exists
// when a file lies in it (or it was added).
void ShimSetFile(const std::string& path, const std::string& contents);
void ShimAddFolder(const std::string& path);
void ShimRemoveFile(const std::string& path);
bool ShimFileExists(const std::string& path);
// The file's contents; empty when it does not exist.
std::string ShimFileContents(const std::string& path);

// A registry value below a root key (HKEY_LOCAL_MACHINE, say); the bytes
// are stored as given (a REG_SZ carries its terminator when the caller
// gives one).
void ShimSetRegistryValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type,
                          const std::string& bytes);
// Registry keys opened and not closed.
int ShimOpenRegistryKeys();

void ShimSetEnvironment(const std::string& name, const std::string& value);
// A string of LoadStringA, the same for every module.
void ShimSetString(UINT id, const std::string& text);
// The path GetModuleFileNameA gives for module (null: the program).
void ShimSetModuleFileName(HMODULE module, const std::string& path);

struct ShimBox {
    std::string text;
    std::string caption;
    UINT type;
};
// The boxes shown since the reset, in order; MessageBoxA answers each one
// with the answer set (IDOK at first).
const std::vector<ShimBox>& ShimBoxes();
void ShimSetBoxAnswer(int answer);

// The oldest posted message (PostMessageA), taken off the queue; false when
// the queue is empty.
bool ShimTakeMessage(MSG* msg);
// Hands a message to its window's procedure, as a message loop would.
LRESULT ShimDispatch(const MSG& msg);
// The timers that are set, and the earliest one's message (WM_TIMER) after
// moving the clock to its time; false when none is set.
int ShimTimerCount();
bool ShimNextTimer(MSG* msg);
// Windows created and not destroyed.
int ShimWindowCount();

// Global memory blocks allocated and not freed.
int ShimGlobalBlocks();
