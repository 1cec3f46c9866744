// Where the scanner protocols report their numeric error codes.
#pragma once

class CProtocolErrorObject {
public:
    virtual ~CProtocolErrorObject() = default;
    // extra is passed as 0 by every caller.
    virtual int ReportError(int code, int extra) = 0;
};

// The application's sink: each code becomes a text of the resource library,
// shown in the framework's message box.
class CfgErrorObject : public CProtocolErrorObject {
public:
    // Always 1.
    int ReportError(int code, int extra) override;
};
