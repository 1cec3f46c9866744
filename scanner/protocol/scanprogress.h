// Where the scanner test shows its progress and reads its Cancel: a status
// window of the client's, one at a time.
#pragma once

class CScanProgressSink {
public:
    virtual ~CScanProgressSink() = default;
    // Shows a new status window in place of any shown; false when none
    // could be shown.
    virtual bool Begin() = 0;
    // Takes the window down; nothing when none shows.
    virtual void End() = 0;
    virtual void SetStatusText(const char* text) = 0;
    // The percent line; the window's waiting messages are handled.
    virtual void SetPercent(int percent) = 0;
    // Whether its Cancel was pressed, as far as its messages were handled.
    virtual int IsCancelled() const = 0;
    // The window's waiting messages handled first, then whether its Cancel
    // was pressed.
    virtual int PollCancelled() = 0;
    // As its Cancel does.
    virtual void Cancel() = 0;
};
