// The wait of the program while a TWAIN data source is enabled: a message
// loop that offers every message to the source first and dispatches the
// others, until the work is done. It also ends, closing the source down
// (disabled, closed, the manager closed), when the source is no longer
// enabled (it asked to be closed, or was closed by its transfer's end),
// when the caller's cancel holds before a transfer has begun, and when
// WM_QUIT comes (posted again for the loop that owns it): a source that
// never becomes ready, or one that then refuses to be disabled, cannot keep
// the program's windows disabled.
#pragma once
#include "platform/afx/afxwin.h"
#include <functional>

class CTwainSimpleApp;

enum class SourceLoopEnd { Done, SourceGone, Cancelled, Quit };

SourceLoopEnd RunSourceLoop(CTwainSimpleApp& app, const std::function<bool()>& done,
                            const std::function<bool()>& cancelled);
