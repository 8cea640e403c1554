// How CKernelThread opens, registers and removes kernel links, what it tells
// its host and its modules about them, the module configuration that two
// kernels exchange when a link opens, and the proof of the remote password
// (SocketPair.h).

#include <memory>
#include <optional>
#include <string>

#include "framework/kernel/Computer.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/LinkProof.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/PasswordVerifier.h"
#include "framework/kernel/Process.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeServer.h"
#include "platform/Socket.h"

namespace ravelo {

namespace {

// The payload of CONNECTION_ACCEPT, posted by the listener for a socket
// whose hello has arrived.
struct SAcceptedSocket {
    uint32_t protocol = 0;
    uint8_t product = 0;
    uint32_t programType = 0;
    std::string name;
    int64_t computerId = 0;
    uint32_t address = 0;
    uint32_t kernelId = 0;
    uint32_t socket = 0;

    // The reads must keep this order, since the body holds plain values one after another. One
    // check at the end covers them all, so a caller may use the fields only after true.
    bool Read(CMessage& m)
    {
        m.Read(protocol).Read(product).Read(programType).ReadText(name);
        m.Read(computerId).Read(address).Read(kernelId).Read(socket);
        return !m.IsReadFailed();
    }
};

std::string Dotted(uint32_t address)
{
    char text[32];
    return FormatIpAddress(text, sizeof text, address);
}

// Without a package the product is 0, and comparisons with a peer's product then match only a peer
// that gives 0 as well.
uint8_t OwnProduct() { return g_pPackage ? g_pPackage->GetProductId() : 0; }

bool IsServerType(uint32_t programType)
{
    return programType == CPackage::kProgramServer || programType == CPackage::kProgramSecondServer;
}

// 0 in a destination names this program and this computer, and the unknown
// ids mark a peer not yet heard: a peer that calls itself so could not be
// told apart from them.
bool NamesAProgram(int64_t computerId, uint32_t kernelId)
{
    return computerId != 0 && computerId != CSocketPair::kUnknownComputer && kernelId != 0 &&
           kernelId != CSocketPair::kUnknownKernel;
}

}  // namespace

// False means only that the type is none of these. A handler that drops an unreadable or outdated
// message still gives true, so the result says nothing about success.
bool CKernelThread::HandleConnectionCommand(CMessage& m)
{
    switch (m.GetType()) {
    case CONNECTION_ACCEPT:
        ConnectionAccept(m);
        break;
    case CONNECTION_OPEN:
        ConnectionOpen(m);
        break;
    case CONNECTION_OPENED:
        ConnectionOpened(m);
        break;
    case CONNECTION_CLOSE:
        ConnectionClose(m);
        break;
    case CONNECTION_CLOSED:
        ConnectionClosed(m);
        break;
    case CONNECTION_CLOSE_ALL:
        ConnectionCloseAll();
        break;
    case LINK_OPENED:
        LinkOpened(m);
        break;
    case LINK_FAILED:
        LinkFailed(m);
        break;
    case MODULE_CONFIGURATION:
        ModuleConfiguration(m);
        break;
    case LINK_CHALLENGE:
        LinkChallenge(m);
        break;
    case LINK_PROOF:
        LinkProofCommand(m);
        break;
    case LINK_VERDICT:
        LinkVerdict(m);
        break;
    default:
        return false;
    }
    return true;
}

// --- Helpers ------------------------------------------------------------------

CSocketPair* CKernelThread::FindLink(int64_t computerId, uint32_t kernelId) const
{
    // An unknown computer, an unknown program and a program without a link all end in null, so
    // callers need one test.
    CComputer* computer = FindComputer(computerId);
    CProcess* process = computer ? computer->FindProcess(kernelId) : nullptr;
    return process ? process->GetLink() : nullptr;
}

// The address counts only when the computer is new. One that is already known is returned as it
// is, whatever address the new link came from.
CComputer* CKernelThread::FindOrAddComputer(int64_t computerId, uint32_t address)
{
    CComputer* computer = FindComputer(computerId);
    if (computer == nullptr) {
        computer = new CComputer(this, nullptr, computerId, address);
        m_computers.SetAt(computerId, computer);
    }
    return computer;
}

// Ownership passes to the caller, so a caller that returns early destroys the link. A second
// message with the same reference finds nothing and gets null.
std::unique_ptr<CSocketPair> CKernelThread::TakePendingLink(uint32_t reference)
{
    auto pending = m_pendingLinks.find(reference);
    if (pending == m_pendingLinks.end())
        return nullptr;
    // The pointer must leave the map before the erase, which would otherwise destroy the link
    // along with its entry.
    std::unique_ptr<CSocketPair> link = std::move(pending->second);
    m_pendingLinks.erase(pending);
    return link;
}

// Both halves must hold. A peer that gives this computer's id but comes from an address that is
// not its own is treated as remote, and NeedsProof may then ask it for the password.
bool CKernelThread::IsLocalAddress(int64_t computerId, uint32_t address) const
{
    const bool ownAddress = g_pPackage ? g_pPackage->IsOwnAddress(address) : platform::IsLoopbackAddress(address);
    return computerId == OwnComputerId() && ownAddress;
}

bool CKernelThread::NeedsProof(bool localPeer) const
{
    // A console asks nobody, and a peer on this computer is not asked. In the remaining case, such
    // as a server with a remote peer, the answer depends on whether a remote password is set.
    if (ProgramType() == CPackage::kProgramConsole || localPeer)
        return false;
    return HasRemotePassword();
}

void CKernelThread::SendToLocalPeers(const CMessage& msg)
{
    CComputer::ProcessPosition position;
    for (CProcess* p = m_localComputer->GetFirstProcess(position); p != nullptr;
         p = m_localComputer->GetNextProcess(position)) {
        // Passes over this program itself, programs without a link, and linked programs whose link
        // was not marked as local when it was opened or accepted.
        if (p->IsLocal() || p->GetLink() == nullptr || !p->GetLink()->IsLocalPeer())
            continue;
        auto* copy = new CMessage(msg.GetType(), 0, p->GetKernelId(), OwnComputerId());
        copy->ShareBody(msg);
        copy->SetSource(0, m_ownKernelId, OwnComputerId());
        p->Deliver(copy);
    }
}

// Takes over the message: it is deleted here when the destination computer is unknown and handed
// on otherwise. Callers must not touch it afterwards.
void CKernelThread::SendToKernel(CMessage* msg)
{
    CComputer* computer = FindComputer(msg->GetDestComputer());
    if (computer == nullptr) {
        delete msg;
        return;
    }
    computer->Deliver(msg->GetDestKernel(), msg);
}

// --- Opening ------------------------------------------------------------------

void CKernelThread::ConnectionOpen(CMessage& m)
{
    uint32_t address = 0;
    uint16_t port = 0;
    m.Read(address).Read(port);
    if (m.IsReadFailed())
        return;
    // The peer's computer, kernel and product are placeholders until its hello is in. Meanwhile
    // the link waits in m_pendingLinks under its reference, where LinkOpened or LinkFailed picks
    // it up.
    auto link = std::make_unique<CSocketPair>(CProcess::kUnknownProduct, CPackage::kProgramConsole, "", kNoComputer,
                                              address, CSocketPair::kUnknownKernel, this);
    // A link that cannot start is deleted here.
    if (link->Connect(port))
        m_pendingLinks[link->GetReference()] = std::move(link);
    // Written whether or not Connect succeeded, so this line records the attempt and not a result.
    const std::string text = "Open connection to " + Dotted(address) + " (" + std::to_string(port) + ")";
    WriteKernelLog("openconnection", text.c_str(), 100);
}

void CKernelThread::DropAcceptedSocket(CMessage& m)
{
    SAcceptedSocket accepted;
    // Part of the message may have been read already. The socket is the last field, so everything
    // before it has to be read again from the start to reach the handle.
    m.Rewind();
    if (accepted.Read(m))
        platform::CloseSocket(static_cast<platform::SocketHandle>(accepted.socket));
}

void CKernelThread::LinkOpened(CMessage& m)
{
    SLinkDescription peer;
    if (!peer.Read(m))
        return;
    // Taken out of the pending links before the peer is checked, so that the refusal below
    // destroys the link on return instead of leaving it waiting.
    std::unique_ptr<CSocketPair> link = TakePendingLink(peer.reference);
    if (link == nullptr)
        return;
    if (!NamesAProgram(peer.computerId, peer.kernelId)) {
        const std::string text = "Refused the link to " + Dotted(peer.ip) + ": its hello names no program";
        WriteKernelLog("connectionrefused", text.c_str(), 50);
        return;
    }
    // The local mark has to be set now, and the port copied for the log, because the link is moved
    // into the computer a few lines down and this pointer is empty after that.
    link->SetLocalPeer(IsLocalAddress(peer.computerId, peer.ip));
    const uint16_t port = link->GetPort();

    CComputer* computer = FindOrAddComputer(peer.computerId, peer.ip);
    if (!computer->AddLinkedProcess(std::move(link)))
        return;  // a link to this very program
    // A program of the same product on another computer becomes the time source, and the latest
    // such link replaces the one before. The address is kept even while no time service exists;
    // ConnectionClosed and ConnectionCloseAll clear it.
    if (peer.productId == OwnProduct() && peer.computerId != OwnComputerId()) {
        m_timeHost = peer.ip;
        if (m_timeService != nullptr)
            m_timeService->Synchronize(m_timeHost);
    }
    const std::string text = "Successfully opened connection to " + Dotted(peer.ip) + " (" + std::to_string(port) + ")";
    WriteKernelLog("connectionopensuccess", text.c_str(), 100);
}

void CKernelThread::LinkFailed(CMessage& m)
{
    SLinkDescription peer;
    if (!peer.Read(m))
        return;
    // Held until the end of the function, since the port is still read from it, and destroyed on
    // return.
    const std::unique_ptr<CSocketPair> link = TakePendingLink(peer.reference);
    if (link == nullptr)
        return;
    const uint32_t port = link->GetPort();
    // A nonzero version means that the peer was heard but speaks another protocol, and only the
    // host is told. With 0 the modules here get CONNECTION_FAILED as well.
    if (peer.protocolVersion != 0) {
        if (m_observer != nullptr) {
            auto* note = new CMessage(CKernelObserver::kProtocolMismatch, 0, 0, 0);
            note->Write(peer.ip).Write(peer.protocolVersion).Write(peer.productId);
            m_observer->Post(note);
        }
    } else {
        if (m_observer != nullptr) {
            auto* note = new CMessage(CKernelObserver::kConnectionFailed, 0, 0, 0);
            note->Write(peer.ip).Write(port);
            m_observer->Post(note);
        }
        CMessage failed(CONNECTION_FAILED, 0, 0, 0);
        failed.Write(peer.ip).Write(port);
        SendToLocalModules(failed);
    }
    const std::string text = "Failed to open connection to " + Dotted(peer.ip) + " (" + std::to_string(port) + ")";
    WriteKernelLog("connectionopenfailed", text.c_str(), 100);
}

void CKernelThread::ConnectionAccept(CMessage& m)
{
    SAcceptedSocket a;
    if (!a.Read(m))
        return;
    // From here on this function answers for the socket: each way out must either close it or pass
    // it to AcceptProcess.
    const auto s = static_cast<platform::SocketHandle>(a.socket);
    if (!NamesAProgram(a.computerId, a.kernelId)) {
        platform::CloseSocket(s);
        const std::string text = "Refused the link from " + Dotted(a.address) + ": its hello names no program";
        WriteKernelLog("connectionrefused", text.c_str(), 50);
        return;
    }
    // Both refusals come before FindOrAddComputer, so a peer that is turned away leaves no
    // computer entry behind.
    if (!CSocketPair::HasRoomFor(a.address)) {
        platform::CloseSocket(s);
        const std::string text = "Refused a link from " + Dotted(a.address) + ": too many links";
        WriteKernelLog("linkrefused", text.c_str(), 50);
        return;
    }
    CComputer* computer = FindOrAddComputer(a.computerId, a.address);
    const bool localPeer = IsLocalAddress(a.computerId, a.address);
    computer->AcceptProcess(a.product, a.programType, a.name, a.computerId, a.kernelId, s, localPeer,
                            NeedsProof(localPeer));
}

void CKernelThread::ConnectionOpened(CMessage& m)
{
    SLinkDescription peer;
    if (!peer.Read(m))
        return;
    CSocketPair* link = FindLink(peer.computerId, peer.kernelId);
    // A link that has been replaced or removed since it wrote this.
    if (link == nullptr || link->GetReference() != peer.reference)
        return;
    // A link that needs no proof, or has given it, is announced at once. For any other only the
    // challenge goes out, and LinkProofCommand makes the announcement after a correct answer.
    // Until then neither the host nor the modules hear of the peer.
    if (link->IsTrusted()) {
        AnnounceLink(peer);
        return;
    }
    std::string root;
    m_parameters.GetString("root", root);
    const std::optional<SPasswordVerifier> verifier = SPasswordVerifier::FromText(root);
    std::vector<char> nonce = MakeLinkNonce();
    if (!verifier || nonce.empty()) {
        // Without a verifier or a random source there is no proof: the guard
        // gives the peer up when the handshake time is over.
        WriteKernelLog("linkproofunavailable", "No remote password challenge can be made", 10);
        return;
    }
    auto* challenge = new CMessage(LINK_CHALLENGE, 0, peer.kernelId, peer.computerId);
    challenge->SetSource(0, m_ownKernelId, OwnComputerId());
    challenge->Write(kLinkProofMethod).WriteBlock(nonce).WriteBlock(verifier->salt).Write(verifier->iterations);
    // Kept so that LinkProofCommand can check the answer against it. It must be in the message
    // before this line, because the move empties the local copy, and on the link before the push,
    // because an answer without a stored nonce is dropped.
    link->SetNonce(std::move(nonce));
    link->Push(challenge);
}

void CKernelThread::AnnounceLink(const SLinkDescription& peer)
{
    const bool sameProduct = peer.productId == OwnProduct();
    // Parameters go to programs of the same product that are not kProgramServer themselves, and a
    // console sends none. A server therefore sends them to a console or a second server, but not
    // to another kProgramServer.
    const bool withParameters =
        ProgramType() != CPackage::kProgramConsole && sameProduct && peer.programType != CPackage::kProgramServer;
    // Only a server this program linked to itself keeps its log: a peer that
    // links in and calls itself a server would take every item of this one.
    CSocketPair* link = FindLink(peer.computerId, peer.kernelId);
    const bool linkedOut = link != nullptr && link->GetPort() != 0;
    // A kProgramServer is taken as log server by any program of its product that linked out to it,
    // a kProgramSecondServer only by a console.
    if (sameProduct && linkedOut &&
        (peer.programType == CPackage::kProgramServer ||
         (peer.programType == CPackage::kProgramSecondServer && ProgramType() == CPackage::kProgramConsole)))
        SetLogServer(peer.kernelId, peer.computerId);

    SendModuleConfiguration(peer.kernelId, peer.computerId, withParameters);

    // The insert succeeds once for each computer and kernel pair, so a second announcement of the
    // same program does not raise the count. The conditional yields the counter itself, not a
    // copy, so the increment reaches the member. ConnectionClosed undoes this with the same pair.
    if (sameProduct && m_countedLinks.insert({peer.computerId, peer.kernelId}).second)
        ++(peer.computerId == OwnComputerId() ? m_localLinks : m_remoteLinks);

    if (m_observer != nullptr) {
        auto* note = new CMessage(CKernelObserver::kLinkOpened, 0, 0, 0);
        note->Write(peer.productId).Write(peer.programType).WriteText(peer.name);
        note->Write(peer.computerId).Write(peer.ip).Write(peer.kernelId);
        m_observer->Post(note);
    }
    CMessage opened(CONNECTION_OPENED, 0, 0, 0);
    opened.Write(peer.productId).Write(peer.computerId).Write(peer.ip).Write(peer.kernelId);
    SendToLocalModules(opened);
    // From here the peer's modules reach the modules here without a turn through this thread.
    if (link != nullptr)
        link->SetDelivery(&m_linkDelivery);
}

void CKernelThread::SendModuleConfiguration(uint32_t kernelId, int64_t computerId, bool withParameters)
{
    auto* configuration = new CMessage(MODULE_CONFIGURATION, 0, kernelId, computerId);
    configuration->SetSource(0, m_ownKernelId, OwnComputerId());
    m_localComputer->Write(*configuration, true);
    // The flag is written in both cases, 1 with parameters behind it and 0 with nothing, because
    // ModuleConfiguration reads it before it decides whether to read on.
    if (withParameters) {
        // Everything but the password: a peer proves it knows the password,
        // it is never told it.
        CParameters travelling = m_parameters;
        // Removed from the copy only. ConnectionOpened, LinkChallenge and LinkProofCommand still
        // need the entry in m_parameters.
        travelling.Remove("root");
        configuration->Write(static_cast<uint32_t>(1));
        WriteParameters(*configuration, travelling);
    } else {
        configuration->Write(static_cast<uint32_t>(0));
    }
    // The trace has to come before the send, since SendToKernel takes the message and may delete
    // it.
    if (m_monitorMessages.load())
        PrintTrace(*configuration);
    SendToKernel(configuration);
}

// --- Module configuration -------------------------------------------------------

void CKernelThread::ModuleConfiguration(CMessage& m)
{
    const uint32_t senderKernel = m.GetSourceKernel();
    const int64_t senderComputer = m.GetSourceComputer();
    const CSocketPair* link = ArrivalLink(m);

    int64_t computerId = 0;
    m.Read(computerId);
    CComputer* computer = FindComputer(computerId);
    // A peer describes its own computer and process; what it says of any
    // other is read past, and its own entry goes with its link.
    const bool known = computer != nullptr && link != nullptr && computerId == senderComputer;
    if (known) {
        computer->ReadConfiguration(m, senderKernel);
    } else {
        // The entries have no length to skip by here, so they are parsed into a throwaway
        // computer. This moves the read position to the parameters flag, just as in the other
        // branch.
        CComputer scratch(this, nullptr, computerId, 0);
        scratch.ReadConfiguration(m, senderKernel);
    }

    uint32_t parametersFlag = 0;
    m.Read(parametersFlag);
    if (parametersFlag != 0 && !m.IsReadFailed()) {
        CParameters incoming;
        ReadParameters(m, incoming);
        // Parameters come from a server to the programs it serves, never the
        // other way round.
        const bool fromServer =
            link != nullptr && link->GetPeerProductId() == OwnProduct() && IsServerType(link->GetPeerProgramType());
        // Nothing is replaced until the whole set has been read, so a message cut short leaves the
        // old parameters in place. A console or a second server takes what a server sends; a
        // kProgramServer keeps its own.
        if (fromServer && ProgramType() != CPackage::kProgramServer && !m.IsReadFailed()) {
            // The assignment below replaces the whole set, and SendModuleConfiguration leaves the
            // password out of what it sends. Without saving it here and putting it back, this
            // program would lose its password with the first configuration from a server.
            std::string ownPassword;
            const bool hasPassword = m_parameters.GetString("root", ownPassword);
            m_parameters = incoming;
            if (hasPassword)
                m_parameters.SetString("root", ownPassword);
        }
    }

    // The host learns when a server of this product has told its modules: a console starts its
    // own modules only then.
    const bool serverLink =
        link != nullptr && link->GetPeerProductId() == OwnProduct() && IsServerType(link->GetPeerProgramType());
    if (known && serverLink && m_observer != nullptr && !m.IsReadFailed()) {
        auto* note = new CMessage(CKernelObserver::kModuleConfiguration, 0, 0, 0);
        note->WriteText(link->GetPeerName()).WriteText(Dotted(link->GetPeerIpAddress()));
        note->WriteText(std::to_string(link->GetPeerProgramType()));
        m_observer->Post(note);
    }

    // The modules here get the peer's list only if it was stored under the peer's own computer.
    // ConnectionClose sends the same message with true for a program that is about to go.
    if (known) {
        CMessage all(ALL_MODULES, 0, 0, 0);
        computer->WriteProcess(all, senderKernel, false);
        SendToLocalModules(all);
    }
}

// --- Password proof --------------------------------------------------------------

void CKernelThread::LinkChallenge(CMessage& m)
{
    CSocketPair* link = ArrivalLink(m);
    if (link == nullptr)
        return;
    uint32_t method = 0;
    std::vector<char> nonce;
    std::vector<char> salt;
    uint32_t iterations = 0;
    // The link's single turn is asked for last in the test below, so a challenge that cannot be
    // read or names another method does not use it up.
    m.Read(method).ReadBlock(nonce).ReadBlock(salt).Read(iterations);
    // Each answer costs a key derivation: one per link.
    if (m.IsReadFailed() || method != kLinkProofMethod || !link->TakeChallengeTurn())
        return;
    std::string root;
    m_parameters.GetString("root", root);
    // The key is derived from this program's own password with the salt and iteration count of the
    // challenge. The other side has the key in its verifier, so both can compute the same proof
    // and the password does not travel.
    const Expected<std::vector<char>> key = LinkProofKey(root, salt, iterations);
    std::vector<char> proof;
    if (key) {
        // The ids of the program that answers come first, then those of the one that asked. If
        // computer 5, kernel 2 answers computer 9, kernel 1, both sides compute over 5, 2, 9, 1.
        // LinkProofCommand swaps own and peer ids to get the same order.
        proof = MakeLinkProof(*key, nonce, OwnComputerId(), m_ownKernelId, link->GetPeerComputerId(),
                              link->GetPeerKernelId());
    } else {
        const std::string text =
            "The server asks for the remote password, and none can be given (" + key.error().text + ")";
        WriteKernelLog("linkproofnopassword", text.c_str(), 50);
    }
    // An answer that cannot be right still gets the verdict at once.
    if (proof.empty())
        proof.assign(kLinkProofSize, 0);
    auto* answer = new CMessage(LINK_PROOF, 0, link->GetPeerKernelId(), link->GetPeerComputerId());
    answer->SetSource(0, m_ownKernelId, OwnComputerId());
    answer->Write(kLinkProofMethod).WriteBlock(proof);
    link->Push(answer);
}

void CKernelThread::LinkProofCommand(CMessage& m)
{
    CSocketPair* link = ArrivalLink(m);
    // An answer counts only on a link that was asked for proof and has not given it yet. This also
    // keeps a repeated answer from announcing the link twice.
    if (link == nullptr || !link->IsGuarded() || link->IsProven())
        return;
    // One answer per challenge.
    const std::vector<char> nonce = link->TakeNonce();
    // Empty when no challenge is out or its answer has already come. The nonce is taken before the
    // answer is read, so an unreadable or wrong answer uses up the challenge too.
    if (nonce.empty())
        return;
    uint32_t method = 0;
    std::vector<char> proof;
    m.Read(method).ReadBlock(proof);
    std::string root;
    m_parameters.GetString("root", root);
    const std::optional<SPasswordVerifier> verifier = SPasswordVerifier::FromText(root);
    const std::vector<char> expected = verifier ? MakeLinkProof(verifier->key, nonce, link->GetPeerComputerId(),
                                                                link->GetPeerKernelId(), OwnComputerId(), m_ownKernelId)
                                                : std::vector<char>();
    const bool accepted = !m.IsReadFailed() && method == kLinkProofMethod && LinkProofsEqual(expected, proof);
    // Must come before the verdict is pushed: the peer sends its module configuration again as
    // soon as it reads a 1, and what arrives before the link is proven is not taken.
    if (accepted)
        link->SetProven();

    auto* verdict = new CMessage(LINK_VERDICT, 0, link->GetPeerKernelId(), link->GetPeerComputerId());
    verdict->SetSource(0, m_ownKernelId, OwnComputerId());
    verdict->Write(static_cast<uint32_t>(accepted ? 1 : 0));
    link->Push(verdict);

    const std::string peer = link->GetPeerName() + " (" + Dotted(link->GetPeerIpAddress()) + ")";
    if (!accepted) {
        // The guard ends the link when the peer does not.
        const std::string text = "Remote password refused for " + peer;
        WriteKernelLog("linkproofrefused", text.c_str(), 50);
        return;
    }
    const std::string text = "Remote password accepted from " + peer;
    WriteKernelLog("linkproofaccepted", text.c_str(), 100);
    // The step that ConnectionOpened put off, with the description now taken from the link instead
    // of from a message.
    AnnounceLink(link->Describe());
}

void CKernelThread::LinkVerdict(CMessage& m)
{
    CSocketPair* link = ArrivalLink(m);
    if (link == nullptr)
        return;
    uint32_t accepted = 0;
    m.Read(accepted);
    const SLinkDescription peer = link->Describe();
    // Only a readable nonzero verdict counts as acceptance. A verdict that cannot be read is
    // handled as a refusal, and the link is removed.
    if (accepted != 0 && !m.IsReadFailed()) {
        // What was sent before the proof was not taken: send it again.
        const bool withParameters = ProgramType() != CPackage::kProgramConsole && peer.productId == OwnProduct() &&
                                    peer.programType != CPackage::kProgramServer;
        SendModuleConfiguration(peer.kernelId, peer.computerId, withParameters);
        return;
    }
    const std::string text = "The remote password was refused by " + Dotted(peer.ip);
    WriteKernelLog("linkproofrefused", text.c_str(), 50);
    if (CComputer* computer = FindComputer(peer.computerId))
        computer->RemoveProcess(peer.kernelId, true);
}

// --- Closing --------------------------------------------------------------------

void CKernelThread::ConnectionClose(CMessage& m)
{
    int64_t computerId = 0;
    uint32_t kernelId = 0;
    m.Read(computerId).Read(kernelId);
    if (m.IsReadFailed())
        return;
    CComputer* computer = FindComputer(computerId);
    if (computer == nullptr)
        return;
    CProcess* process = computer->FindProcess(kernelId);
    // This program's own entry has no link to close and must stay.
    if (process != nullptr && process->IsLocal())
        return;
    CSocketPair* link = process ? process->GetLink() : nullptr;
    // The reference is optional. If a close for reference 7 arrives late, when the same program is
    // already linked again under 8, it does nothing; without a reference, whatever link is there
    // now is closed.
    if (m.GetRemaining() >= 4) {
        // From a link: only the link that died is removed, not a newer one.
        uint32_t reference = 0;
        m.Read(reference);
        if (link == nullptr || link->GetReference() != reference)
            return;
    }
    // A link still waiting for its proof was not announced to the modules, so they are not told
    // that it goes either.
    const bool announced = link == nullptr || link->IsTrusted();
    if (announced) {
        CMessage all(ALL_MODULES, 0, 0, 0);
        // The list is built from the program's entry, so it must be written before RemoveProcess
        // takes that entry away.
        computer->WriteProcess(all, kernelId, true);
        SendToLocalModules(all);
    }
    computer->RemoveProcess(kernelId, announced);
    // The computer is still used here, so RemoveProcess must leave it in place even when its last
    // program goes.
    const std::string text = "Close connection " + Dotted(computer->GetIpAddress());
    WriteKernelLog("connectionclose", text.c_str(), 100);
}

void CKernelThread::ConnectionClosed(CMessage& m)
{
    SLinkDescription peer;
    if (!peer.Read(m))
        return;
    // Only a link that was counted is uncounted, so that no count goes below 0.
    if (m_countedLinks.erase({peer.computerId, peer.kernelId}) != 0)
        --(peer.computerId == OwnComputerId() ? m_localLinks : m_remoteLinks);
    // The counts were settled above, before this lookup, so they stay right even if the computer
    // is no longer known.
    CComputer* computer = FindComputer(peer.computerId);
    if (computer == nullptr)
        return;
    const uint32_t address = computer->GetIpAddress();
    // Only the end of a link to the current time source clears it; links to other addresses leave
    // it alone.
    if (address == m_timeHost && peer.productId == OwnProduct())
        m_timeHost = kNoAddress;
    if (m_observer != nullptr) {
        auto* note = new CMessage(CKernelObserver::kLinkClosed, 0, 0, 0);
        note->Write(peer.productId).Write(peer.programType).WriteText(peer.name);
        note->Write(peer.computerId).Write(address).Write(peer.kernelId);
        m_observer->Post(note);
    }
    CMessage closed(CONNECTION_CLOSED, 0, 0, 0);
    closed.Write(peer.productId).Write(peer.computerId).Write(address).Write(peer.kernelId);
    SendToLocalModules(closed);
    const std::string text = "Connection to " + Dotted(address) + " is closed";
    WriteKernelLog("connectionclosed", text.c_str(), 100);
}

void CKernelThread::ConnectionCloseAll()
{
    CObjectMap<int64_t, CComputer>::Position position;
    for (CComputer* c = m_computers.GetFirst(position); c != nullptr; c = m_computers.GetNext(position))
        c->CloseLinks();
    WriteKernelLog("connectioncloseall", "Close all connections", 100);
    // Cleared at once for all links, without waiting for the ConnectionClosed of the one that
    // supplied it.
    m_timeHost = kNoAddress;
}

}  // namespace ravelo
