#pragma once
// The run files: an event's groups with their competitors and runs travel as the XML document
// "groups" that the server's data manager builds (export) and applies to another event (import).
// The console only chooses the file, sends the request and waits for the answer, at most
// kAnswerTimeout. Qt-free; GUI thread only.

#include <chrono>
#include <cstdint>
#include <string>

#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CRMComm;

// What a run-file request has come to.
enum class ERunFileState { kIdle, kWaiting, kDone, kWriteFailed, kTimedOut };

class CRunExport : public CRMCommObserver {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kAnswerTimeout{10};

    CRunExport(CRMComm* comm, uint32_t eventId) : m_pComm(comm), m_eventId(eventId) {}

    // Keeps the file and asks the server for the event's run file; 1.
    int Start(const std::string& fileName, Clock::time_point now = Clock::now());
    // The answer for the event is written to the file (the state says whether it could be).
    void OnRunExported(uint32_t eventId, const std::string& xml) override;
    // The state, kTimedOut once no answer came within kAnswerTimeout of Start.
    ERunFileState GetState(Clock::time_point now = Clock::now());
    bool IsDone() const { return m_state == ERunFileState::kDone; }

private:
    CRMComm* m_pComm;  // not owned
    uint32_t m_eventId;
    std::string m_fileName;
    ERunFileState m_state = ERunFileState::kIdle;
    Clock::time_point m_startedAt{};
};

class CRunImport : public CRMCommObserver {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kAnswerTimeout{10};
    // Larger files are not run files of one event; they are refused before they are read.
    static constexpr uintmax_t kMaxFileBytes = 16u << 20;

    CRunImport(CRMComm* comm, uint32_t eventId) : m_pComm(comm), m_eventId(eventId) {}

    // Reads the file and sends its document to the server; false, and nothing sent, when the
    // file cannot be read, is larger than kMaxFileBytes, is not UTF-8, is no XML document or has
    // no "groups" root.
    bool Import(const std::string& fileName, Clock::time_point now = Clock::now());
    void OnRunImported(uint32_t eventId) override;
    ERunFileState GetState(Clock::time_point now = Clock::now());
    bool IsDone() const { return m_state == ERunFileState::kDone; }

private:
    CRMComm* m_pComm;  // not owned
    uint32_t m_eventId;
    ERunFileState m_state = ERunFileState::kIdle;
    Clock::time_point m_startedAt{};
};

}  // namespace ravelo
