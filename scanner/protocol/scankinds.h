// The scanner protocols by kind, and the makers of the TWAIN side's protocol
// and scanner test. The protocol-neutral factories (CreateProtocol,
// CreateTest) find a kind's maker in a table; the TWAIN side's own files
// define its makers, so that the neutral side includes none of its headers.
#pragma once
#include "platform/afx/afxwin.h"

class CProtocolErrorObject;
class CScanProtocol;
class CScanTest;

enum ScanProtocolKind { kScanTwain = 1, kScanIsis = 2 };

// Null when memory cannot be had.
CScanProtocol* MakeTwainProtocol(CProtocolErrorObject* errorSink, HWND parent, HWND second);
CScanTest* MakeTwainTest();
