// A program that leaves a thread unstarted when main returns, for the start
// guard's tests (the guard is linked in): "startprobe late MS" resumes the
// thread from another one after MS milliseconds, "startprobe never" leaves it
// suspended. It ends with exit code 0, or 2 when a thread cannot be made.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

DWORD WINAPI Nothing(void*) { return 0; }

struct Late {
    HANDLE thread;
    DWORD ms;
};

DWORD WINAPI ResumeLater(void* data) {
    Late* late = static_cast<Late*>(data);
    Sleep(late->ms);
    ResumeThread(late->thread);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, CREATE_SUSPENDED, nullptr);
    if (!thread) return 2;
    if (argc == 3 && strcmp(argv[1], "late") == 0) {
        static Late late;
        late = {thread, static_cast<DWORD>(atoi(argv[2]))};
        HANDLE resumer = CreateThread(nullptr, 0, ResumeLater, &late, 0, nullptr);
        if (!resumer) return 2;
        CloseHandle(resumer);
    }
    return 0;
}
