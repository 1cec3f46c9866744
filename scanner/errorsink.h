// Where the scanner protocols report their numeric error codes.
#pragma once

class CProtocolErrorObject {
public:
    virtual ~CProtocolErrorObject() = default;
    virtual int ReportError(int code, int extra) = 0;
};

// The application's sink: each code becomes a text of the resource library.
class CfgErrorObject : public CProtocolErrorObject {
public:
    int ReportError(int code, int extra) override;
};
