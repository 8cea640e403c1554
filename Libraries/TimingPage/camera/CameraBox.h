#pragma once
// A camera box as the console follows it (the record with its observers and status), and the
// container of the boxes the camera server reported. GUI thread only, like the proxy that owns
// them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TimingPage/camera/BaseCameraBox.h"
#include "Libraries/TimingPage/camera/BaseFrameData.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseModule;
class CCameraBoxObserver;
class CMessage;

class CCameraBox : public CBaseCameraBox, public CSubjectCore<CCameraBox, CCameraBoxObserver> {
public:
    explicit CCameraBox(int64_t id) : CBaseCameraBox(id) {}
    ~CCameraBox() override;
    CCameraBox(const CCameraBox&) = delete;
    CCameraBox& operator=(const CCameraBox&) = delete;

    void AddObserver(CCameraBoxObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CCameraBoxObserver* observer) { UnlinkBoth(this, observer); }
    // The body of a box message after its id (515, 516, 518, 519; another type is logged). False
    // for a body shorter than it claims, which tells nobody.
    bool HandleMessage(CMessage& message);

    const CBaseCameraStatus& GetStatus() const { return m_status; }

private:
    CBaseCameraStatus m_status;
};

class CCameraBoxObserver : public CObserverCore<CCameraBox, CCameraBoxObserver> {
public:
    CCameraBoxObserver() = default;
    virtual ~CCameraBoxObserver();
    CCameraBoxObserver(const CCameraBoxObserver&) = delete;
    CCameraBoxObserver& operator=(const CCameraBoxObserver&) = delete;

    void AttachBox(CCameraBox* box);
    void DetachBox(CCameraBox* box);

    virtual void OnSetupImage(const CBaseFrameData&) {}
    virtual void OnTimingImage(const CBaseFrameData&) {}
    virtual void OnStatus(const CBaseCameraStatus&) {}
    virtual void OnText(uint32_t, const std::string&) {}
    void SubjectGone(CCameraBox*) {}
};

// The boxes of one camera server by id, in the order they came, with the boxes the last update
// changed, and how the list is asked for (message 4352 to module 521 at the bound server).
class CCameraBoxContainer {
public:
    static constexpr uint16_t kMessageBase = 4352;

    // Frees all boxes, empties both lists and resets the requested flag.
    void Clear();
    CCameraBox* FindBox(int64_t id) const;
    const std::vector<CCameraBox*>& GetBoxes() const { return m_ordered; }
    const std::vector<CCameraBox*>& GetChanged() const { return m_changed; }
    bool IsRequested() const { return m_requested; }

protected:
    struct SRequestDescriptor {
        CBaseModule* module = nullptr;
        uint16_t messageBase = kMessageBase;
        uint16_t sourceModule = 521;
        uint32_t kernel = 0xFFFFFFFF;
        int64_t computer = 0x7FFFFFFFFFFFFFFF;
        bool enabled = true;
        int32_t parameter = -1;
    };

    // Sends 4352 once, when enabled and a module is known.
    void RequestList();
    // count, then count x (i64 id, body); kind 0 frees the boxes first, kind 1 adds. False when
    // the count claims more than the payload holds or a body ends early.
    bool ReadList(CMessage& message, bool replace);
    // count x (id, body) read into known boxes; unknown ids are read past into a scratch box.
    bool ReadChanges(CMessage& message);

    SRequestDescriptor m_descriptor;
    bool m_requested = false;
    std::map<int64_t, std::unique_ptr<CCameraBox>> m_boxes;
    std::vector<CCameraBox*> m_ordered;
    std::vector<CCameraBox*> m_changed;
};

}  // namespace ravelo
