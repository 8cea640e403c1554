/*
 * Writes each callback of the service-manager client as a line of text, so that a test can compare
 * whole sequences. Most list callbacks pass through Note, which adds the keys of the items; the
 * user's services and the data blocks are formatted on their own. The lines gather in one vector
 * until Take hands them over and starts afresh.
 */
#pragma once
// What the service-manager client tells an observer, one line a notification: "<what> <change
// kind> r<request id> [keys]", the module events by name, the user with its services as
// "user <id> <name> r<request id> [<id>:<description>,...]".

#include <string>
#include <utility>
#include <vector>

#include "sdk/appliance/ServiceComm.h"

namespace ravelo::test {

using Lines = std::vector<std::string>;

struct Recorder : quelto::CServiceCommObserver {
    std::vector<std::string> heard;

    // Works for item types whose key CZTLContainer can tell for uint32_t. The comma is put before
    // every key but the first: kind 1, request 9 and keys 4 and 6 give "users 1 r9 [4,6]", and an
    // empty list gives "[]".
    template <class T>
    void Note(const char* what, uint32_t kind, uint32_t requestId, const quelto::CCursorVector<T>& list)
    {
        std::string ids;
        for (T* item : list)
            ids += (ids.empty() ? "" : ",") + std::to_string(quelto::CZTLContainer<uint32_t, T>::KeyOf(*item));
        heard.push_back(std::string(what) + " " + std::to_string(kind) + " r" + std::to_string(requestId) + " [" + ids +
                        "]");
    }
    void OnReady() override { heard.push_back("ready"); }
    void OnReset() override { heard.push_back("reset"); }
    void OnRestart() override { heard.push_back("restart"); }
    // Descriptions go in as they are, so one with a comma in it looks like two entries. Two
    // services read "user 3 operator r5 [7:a,8:b]".
    void OnUserServicesReceived(uint32_t requestId, const quelto::CApplianceUser& user,
                                const std::vector<quelto::CKORServiceUser*>& list) override
    {
        std::string ids;
        for (quelto::CKORServiceUser* item : list)
            ids += (ids.empty() ? "" : ",") + std::to_string(item->m_block.id) + ":" + item->m_block.description;
        heard.push_back("user " + std::to_string(user.m_block.id) + " " + user.m_block.username + " r" +
                        std::to_string(requestId) + " [" + ids + "]");
    }
    void OnCountriesChanged(uint32_t k, uint32_t r, const quelto::CCursorVector<quelto::CCountry>& l) override
    {
        Note("countries", k, r, l);
    }
    void OnServicesChanged(uint32_t k, uint32_t r, const quelto::CCursorVector<quelto::CKORService>& l) override
    {
        Note("services", k, r, l);
    }
    void OnServiceDevicesChanged(uint32_t k, uint32_t r,
                                 const quelto::CCursorVector<quelto::CKORServiceDevice>& l) override
    {
        Note("devices", k, r, l);
    }
    void OnServiceUsersChanged(uint32_t k, uint32_t r, const quelto::CCursorVector<quelto::CKORServiceUser>& l) override
    {
        Note("serviceusers", k, r, l);
    }
    // This list is a plain vector, which Note does not accept; the line ends in the number of
    // blocks, without keys or brackets.
    void OnDataBlocksChanged(uint32_t k, uint32_t r, const std::vector<quelto::CDataBlock*>& l) override
    {
        heard.push_back("blocks " + std::to_string(k) + " r" + std::to_string(r) + " " + std::to_string(l.size()));
    }
    void OnSubscriptionsChanged(uint32_t k, uint32_t r, const quelto::CCursorVector<quelto::CSubscription>& l) override
    {
        Note("subscriptions", k, r, l);
    }
    void OnUsersChanged(uint32_t k, uint32_t r, const quelto::CCursorVector<quelto::CApplianceUser>& l) override
    {
        Note("users", k, r, l);
    }
    // Leaves the vector empty, so the next call returns just what was heard since this one.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

}  // namespace ravelo::test
