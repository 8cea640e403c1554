#pragma once
// What the app feed's server tells its owner about clients. Both calls come from the server
// thread without the client-list lock held, so an observer may take its own lock and then send.

namespace ravelo {

class CRISSocket;

class CRISObserver {
public:
    virtual ~CRISObserver() = default;
    // A client was accepted; it gets nothing until its owner lets it take data.
    virtual void OnNewClient(CRISSocket* client) = 0;
    // The client has left the list and is destroyed when the call returns: an observer that
    // keeps the pointer forgets it here.
    virtual void OnClientRemoved(CRISSocket* /*client*/) {}
};

}  // namespace ravelo
