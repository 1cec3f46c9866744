// The image acquisition as the binding and the data source see it. The
// acquisition classes derive from it: the binding lets the registered one
// negotiate the transfer just before a source is enabled, and the data
// source lets it carry out the transfers of one MSG_XFERREADY.
#pragma once

class CTwainImageAcquire {
public:
    virtual ~CTwainImageAcquire() = default;
    // 1 when an image was delivered.
    virtual int Transfer() = 0;
    virtual void NegotiateTransfer() {}
    // Whether the source cancelled the last transfer.
    virtual int IsSourceCancelled() { return 0; }
};
